/*
 * Opens an SDL renderer on the game's window, on a texture behind a hidden window or on a plain
 * surface, and draws rectangles, textures and triangles through it. FitView keeps SDL's logical
 * size equal to the landscape view, so drawing code works in view coordinates whatever the
 * output's shape. A frame runs from BeginFrame through the draw calls and DrawOverlays to Present,
 * with WritePng before Present. Clips form a stack that is emptied at both ends of the drawing.
 * The context caches loaded sprites and marks the end of its life before destroying the renderer,
 * so textures that outlive it are not freed twice.
 */
#include "engine/render/SdlRenderContext.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Sprites.h"

namespace engine {
namespace {
SDL_Color ToSdl(Color c) { return {c.R8(), c.G8(), c.B8(), c.A8()}; }
SDL_FRect ToSdl(const RectF& r) { return {r.x, r.y, r.w, r.h}; }

// The pixels a rectangle touches, rounded outwards.
constexpr float kNarrowestViewAspect = 4.0f / 3.0f;  // the narrowest shape the screens are laid out for
constexpr int kFarOutside = -100000;                 // a clip rectangle here draws nothing, bars included

// Floors the near edges and ceils the far ones: x 0.5 with width 10 spans 0.5 to 10.5 and becomes
// 0 to 11, width 11. A negative width or height ends up as 0.
SDL_Rect Covering(const RectF& r) {
  int x0 = int(std::floor(r.x)), y0 = int(std::floor(r.y));
  int x1 = int(std::ceil(r.x + r.w)), y1 = int(std::ceil(r.y + r.h));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}
}  // namespace

Texture::~Texture() {
  // Once the renderer is gone it has already freed this texture, so destroying it here would be a
  // double free.
  if (texture_ && madeOn_.get()) SDL_DestroyTexture(texture_);
}

Result<std::unique_ptr<SdlRenderContext>> SdlRenderContext::Create(const app::Display& display, bool vsync) {
  std::unique_ptr<SdlRenderContext> context(new SdlRenderContext());
  // On failure the unique_ptr destroys the half-opened context, so the destructor has to cope with
  // members that are still null.
  if (Status s = context->Open(display, vsync); !s) return s;
  // Without blending, FillRect would write translucent colours over the picture instead of mixing
  // them in.
  SDL_SetRenderDrawBlendMode(context->renderer_, SDL_BLENDMODE_BLEND);
  return context;
}

Status SdlRenderContext::Open(const app::Display& display, bool vsync) {
  // Set before any renderer is created. Batched commands wait in a queue, which is why Present
  // flushes when there is no window.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  if (!display.headless && display.window) return OpenWindowed(display.window, vsync);
  // At least one pixel each way, since a surface or texture of size zero is of no use as a target.
  return OpenOffscreen(std::max(1, display.width), std::max(1, display.height));
}

Status SdlRenderContext::OpenWindowed(SDL_Window* window, bool vsync) {
  Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  renderer_ = SDL_CreateRenderer(window, -1, flags);
  if (!renderer_) {
    log::Warning(std::string("no accelerated renderer (") + SDL_GetError() + "); drawing in software");
    renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) return Status::Error(std::string("cannot create a renderer: ") + SDL_GetError());
  window_ = window;
  SDL_GetWindowSize(window, &outputWidth_, &outputHeight_);
  // Needs both renderer_ and the output size, so it comes last in each way of opening.
  FitView();
  return Status::Ok();
}

Status SdlRenderContext::OpenOffscreen(int width, int height) {
  outputWidth_ = width;
  outputHeight_ = height;
  // A video driver asked for by name (e.g. "offscreen": OpenGL through EGL) draws into a target
  // texture behind a hidden window. Without one, or with "dummy", which has no renderer of its own,
  // the software renderer draws straight into a surface: the same pixels on every machine.
  const char* driver = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && *driver && SDL_strcmp(driver, "dummy") != 0) {
    if (Status s = OpenHiddenWindow(width, height); s) return s;
    else log::Info(s.message() + "; drawing in software");
  }
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) return Status::Error(std::string("cannot create an off-screen renderer: ") + SDL_GetError());
  FitView();
  return Status::Ok();
}

Status SdlRenderContext::OpenHiddenWindow(int width, int height) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      return Status::Error(std::string("no video driver (") + SDL_GetError() + ")");
    // Remembered so that only a video subsystem started here is shut down here.
    startedVideo_ = true;
  }
  hiddenWindow_ = SDL_CreateWindow("Pellavia", 0, 0, width, height, SDL_WINDOW_HIDDEN);
  if (hiddenWindow_) renderer_ = SDL_CreateRenderer(hiddenWindow_, -1, SDL_RENDERER_TARGETTEXTURE);
  if (renderer_)
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (target_ && SDL_SetRenderTarget(renderer_, target_) == 0) {
    FitView();
    return Status::Ok();
  }
  // Built before the cleanup, because the SDL calls below could replace the error text.
  Status failed = Status::Error(std::string("no off-screen target on the video driver (") + SDL_GetError() + ")");
  if (target_) SDL_DestroyTexture(target_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (hiddenWindow_) SDL_DestroyWindow(hiddenWindow_);
  // OpenOffscreen goes on to the software surface after this failure, and the destructor runs
  // later; stale pointers would be used or freed again.
  target_ = nullptr;
  renderer_ = nullptr;
  hiddenWindow_ = nullptr;
  if (startedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  startedVideo_ = false;
  return failed;
}

SdlRenderContext::~SdlRenderContext() {
  // The cache goes while the renderer still lives, so textures owned only through it are destroyed
  // normally. Sprites held elsewhere survive, and after EndLife their textures leave the freeing
  // to the renderer.
  sprites_.clear();
  scratch_.clear();
  EndLife();  // the renderer frees every texture it still has
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (hiddenWindow_) SDL_DestroyWindow(hiddenWindow_);
  // The software renderer draws into this surface, so it is freed after the renderer.
  if (surface_) SDL_FreeSurface(surface_);
  if (startedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string SdlRenderContext::rendererName() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0) return "unknown";
  return std::string(info.name) + (target_ ? " (off-screen target)" : surface_ ? " (surface)" : "");
}

// ---- frame ----------------------------------------------------------------------------------------

SDL_Rect SdlRenderContext::LandscapeView(int outputWidth, int outputHeight) {
  int w = std::max(1, outputWidth), h = std::max(1, outputHeight);
  // 1280x720 passes, as 1280 is at least 960, and is used whole. 720x1280 fails: the view becomes
  // 720x540, placed at y = (1280 - 540) / 2 = 370.
  if (float(w) >= kNarrowestViewAspect * float(h)) return {0, 0, w, h};
  int viewHeight = std::max(1, int(std::lround(float(w) / kNarrowestViewAspect)));
  return {0, (h - viewHeight) / 2, w, viewHeight};
}

void SdlRenderContext::FitView() {
  SDL_Rect view = LandscapeView(outputWidth_, outputHeight_);
  // Skips the SDL call while the size is unchanged; WritePng clears logicalSizeSet_ to force it
  // through.
  if (logicalSizeSet_ && view.w == width_ && view.h == height_) return;
  // SDL's logical size scales window units to the output's pixels (high-density screens), centres
  // the view between bars and maps pointer and touch events into the view's units.
  SDL_RenderSetLogicalSize(renderer_, view.w, view.h);
  width_ = view.w;
  height_ = view.h;
  logicalSizeSet_ = true;
}

void SdlRenderContext::BeginFrame(Color background) {
  if (window_) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // A window that reports no size keeps the last usable one.
    if (w > 0 && h > 0) {
      outputWidth_ = w;
      outputHeight_ = h;
    }
  }
  FitView();
  // A clip left pushed in the previous frame must not cut into this one.
  clips_.clear();
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);  // the whole output: the bars stay black
  // Alpha is forced to 1 so that the background covers the black clear completely instead of
  // blending with it.
  FillRect({0, 0, float(width_), float(height_)}, Color{background.r, background.g, background.b, 1});
}

void SdlRenderContext::DrawOverlays() {
  // A copy: an overlay may add or remove overlays while it draws.
  std::vector<OverlayEntry> snapshot = overlays_;
  for (auto& o : snapshot) {
    // Looks in the live list, so an overlay removed by an earlier one in this pass is not called.
    // One added during the pass waits for the next frame.
    bool stillThere = std::any_of(overlays_.begin(), overlays_.end(), [&](const OverlayEntry& e) { return e.id == o.id; });
    if (stillThere) o.draw(*this);
  }
  clips_.clear();
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderContext::Present() {
  if (window_) SDL_RenderPresent(renderer_);
  else SDL_RenderFlush(renderer_);
}

Status SdlRenderContext::WritePng(const std::string& path) {
  // The whole output, bars included: without a logical size SDL reads every pixel.
  SDL_RenderSetLogicalSize(renderer_, 0, 0);
  logicalSizeSet_ = false;
  int w = outputWidth_, h = outputHeight_;
  // A high-density window can have more pixels than window units, so the real output size is asked
  // for. The software surface already has exactly outputWidth_ by outputHeight_ pixels.
  if (window_ || target_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!shot) return Status::Error(std::string("cannot allocate the screenshot: ") + SDL_GetError());
  Status result = Status::Ok();
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) != 0)
    result = Status::Error(std::string("cannot read the frame: ") + SDL_GetError());
  else if (IMG_SavePNG(shot, path.c_str()) != 0)
    result = Status::Error("cannot write " + path + ": " + IMG_GetError());
  SDL_FreeSurface(shot);
  // Puts back the logical size dropped above, so drawing can go on in view coordinates.
  FitView();
  return result;
}

// ---- drawing --------------------------------------------------------------------------------------

void SdlRenderContext::FillRect(const RectF& rect, Color color) {
  SDL_SetRenderDrawColor(renderer_, color.R8(), color.G8(), color.B8(), color.A8());
  SDL_FRect r = ToSdl(rect);
  SDL_RenderFillRectF(renderer_, &r);
}

void SdlRenderContext::DrawTexture(const Texture& texture, const RectF& dst, Color tint, float angleDegrees,
                                   const RectF* src, bool flipX, bool flipY) {
  SDL_Texture* t = texture.sdl();
  // Colour and alpha modulation stay on the texture between draws, so both are set every time,
  // even for a white tint.
  SDL_SetTextureColorMod(t, tint.R8(), tint.G8(), tint.B8());
  SDL_SetTextureAlphaMod(t, tint.A8());
  SDL_FRect d = ToSdl(dst);
  SDL_Rect s;
  // SDL takes the source in whole texels, so it is rounded, while the destination keeps its
  // fractions.
  if (src) s = {int(std::lround(src->x)), int(std::lround(src->y)), int(std::lround(src->w)), int(std::lround(src->h))};
  int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  if (angleDegrees == 0 && flip == 0) {
    SDL_RenderCopyF(renderer_, t, src ? &s : nullptr, &d);
  } else {
    // SDL turns clockwise on screen; our angles turn counter-clockwise.
    SDL_RenderCopyExF(renderer_, t, src ? &s : nullptr, &d, -double(angleDegrees), nullptr, SDL_RendererFlip(flip));
  }
}

void SdlRenderContext::DrawSprite(Sprite& sprite, const RectF& dst, Color tint, float angleDegrees) {
  // Size only picks the texture's resolution: a width of 0.3 rounds to 0 and is raised to 1.
  // Drawing still uses the exact dst.
  int w = std::max(1, int(std::lround(std::fabs(dst.w)))), h = std::max(1, int(std::lround(std::fabs(dst.h))));
  if (const Texture* t = sprite.TextureFor(w, h)) DrawTexture(*t, dst, tint, angleDegrees);
}

void SdlRenderContext::DrawTriangles(const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                                     const Texture* texture) {
  if (vertices.empty()) return;
  // Kept as a member so its memory is reused from call to call.
  scratch_.resize(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vertex& v = vertices[i];
    scratch_[i] = {{v.position.x, v.position.y}, ToSdl(v.color), {v.uv.x, v.uv.y}};
  }
  // With no indices SDL takes the vertices in order, three per triangle.
  SDL_RenderGeometry(renderer_, texture ? texture->sdl() : nullptr, scratch_.data(), int(scratch_.size()),
                     indices.empty() ? nullptr : indices.data(), int(indices.size()));
}

void SdlRenderContext::PushClip(const RectF& rect) {
  SDL_Rect r = Covering(rect);
  // The top of the stack is already the intersection of all clips below it, so one more
  // intersection is enough and PopClip only has to drop an entry. Spans 0 to 100 and 50 to 150
  // give 50 to 100.
  if (!clips_.empty()) {
    SDL_Rect both;
    // Clips that do not overlap store an empty rectangle, which keeps anything nested inside empty
    // too.
    if (!SDL_IntersectRect(&clips_.back(), &r, &both)) both = {r.x, r.y, 0, 0};
    r = both;
  }
  clips_.push_back(r);
  ApplyClip();
}

void SdlRenderContext::PopClip() {
  if (clips_.empty()) return log::Warning("PopClip without PushClip");
  clips_.pop_back();
  ApplyClip();
}

void SdlRenderContext::ApplyClip() {
  if (clips_.empty()) {
    SDL_RenderSetClipRect(renderer_, nullptr);
  } else if (clips_.back().w == 0 || clips_.back().h == 0) {
    // SDL reads an empty clip rectangle as "no clipping"; clip to a pixel far outside the output (and the bars) instead.
    SDL_Rect outside{kFarOutside, kFarOutside, 1, 1};
    SDL_RenderSetClipRect(renderer_, &outside);
  } else {
    SDL_RenderSetClipRect(renderer_, &clips_.back());
  }
}

// ---- sprites and overlays -------------------------------------------------------------------------

std::shared_ptr<Sprite> SdlRenderContext::LoadSprite(const std::string& contentPath) {
  auto it = sprites_.find(contentPath);
  if (it != sprites_.end()) return it->second;
  std::shared_ptr<Sprite> sprite = sprites::LoadFile(*this, contentPath);
  // Held until the context is destroyed. Callers asking for the same path share one sprite, so a
  // change to its pixelsPerUnit shows for all of them.
  sprites_[contentPath] = sprite;
  return sprite;
}

std::shared_ptr<Sprite> SdlRenderContext::SpriteFromSurface(const std::string& name, SDL_Surface* surface) {
  // Bypasses the path cache, so the caller's pointer is not backed by one in sprites_.
  return sprites::FromSurface(*this, name, surface);
}

int SdlRenderContext::AddOverlay(int order, Overlay overlay) {
  int id = nextOverlayId_++;
  // Inserts after entries of equal order, so those draw in the order they were added.
  auto at = std::upper_bound(overlays_.begin(), overlays_.end(), order,
                             [](int o, const OverlayEntry& e) { return o < e.order; });
  overlays_.insert(at, OverlayEntry{id, order, std::move(overlay)});
  return id;
}

void SdlRenderContext::RemoveOverlay(int id) {
  // An unknown id removes nothing.
  std::erase_if(overlays_, [id](const OverlayEntry& e) { return e.id == id; });
}

}  // namespace engine
