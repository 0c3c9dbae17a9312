#include "engine/render/Sprites.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace engine::sprites {
namespace {
constexpr int kMaxRasterWidth = 4096;
constexpr size_t kRastersPerSvg = 4;
constexpr double kRasterStep = 1.189207115;  // 2^(1/4)
constexpr double kLargestReuse = 1.5;        // a raster this much larger than asked is still used

// The cast to unsigned char matters because tolower is undefined for negative values, which bytes
// of a non-ASCII path can be.
bool EndsWithSvg(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".svg";
}

class BitmapSprite final : public Sprite {
 public:
  BitmapSprite(std::string name, std::unique_ptr<Texture> texture) : name_(std::move(name)), texture_(std::move(texture)) {}
  const std::string& name() const override { return name_; }
  int width() const override { return texture_->width(); }
  int height() const override { return texture_->height(); }
  bool placeholder() const override { return false; }
  const Texture* TextureFor(int, int) override { return texture_->usable() ? texture_.get() : nullptr; }

 private:
  std::string name_;
  std::unique_ptr<Texture> texture_;
};

class PlaceholderSprite final : public Sprite {
 public:
  PlaceholderSprite(std::string name, std::unique_ptr<Texture> texture) : name_(std::move(name)), texture_(std::move(texture)) {}
  const std::string& name() const override { return name_; }
  int width() const override { return 100; }
  int height() const override { return 100; }
  bool placeholder() const override { return true; }
  const Texture* TextureFor(int, int) override { return texture_->usable() ? texture_.get() : nullptr; }

 private:
  std::string name_;
  std::unique_ptr<Texture> texture_;
};

// Rasterised only when drawn, at the drawn size: rasterising every picture at its natural size on
// load took over half of a level's load (and most of a headless run, which draws nothing), and
// kept 17 MiB of full-size copies.
class SvgSprite final : public Sprite {
 public:
  SvgSprite(RenderContext& renderer, std::string name, std::string bytes, int width, int height)
      : renderer_(renderer), name_(std::move(name)), bytes_(std::move(bytes)), width_(width), height_(height) {}
  const std::string& name() const override { return name_; }
  int width() const override { return width_; }
  int height() const override { return height_; }
  bool placeholder() const override { return false; }
  int texturesHeld() const override { return static_cast<int>(rasters_.size()); }

  const Texture* TextureFor(int pixelWidth, int pixelHeight) override {
    if (!renderer_.get()) return nullptr;  // gone, and every raster with it
    ++clock_;
    int wanted = SvgWantedWidth(width_, height_, pixelWidth, pixelHeight);
    Raster* best = nullptr;
    for (Raster& r : rasters_) {
      int w = r.texture->width();
      if (w >= wanted && w <= wanted * kLargestReuse && (!best || w < best->texture->width())) best = &r;
    }
    if (!best) best = Rasterise(SvgRasterWidth(wanted));
    if (!best && !rasters_.empty()) best = Nearest(wanted);
    if (!best) return nullptr;
    best->lastUse = clock_;
    return best->texture.get();
  }

 private:
  struct Raster {
    std::unique_ptr<Texture> texture;
    long long lastUse;
  };

  Raster* Rasterise(int rasterWidth) {
    SDL_Surface* surface = RasteriseSvg(bytes_, rasterWidth);
    if (!surface) return nullptr;
    std::unique_ptr<Texture> texture = TextureFromSurface(*renderer_.get(), surface);
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    if (rasters_.size() >= kRastersPerSvg) {
      auto oldest = std::min_element(rasters_.begin(), rasters_.end(),
                                     [](const Raster& a, const Raster& b) { return a.lastUse < b.lastUse; });
      rasters_.erase(oldest);
    }
    rasters_.push_back({std::move(texture), clock_});
    return &rasters_.back();
  }

  // Needs at least one raster, since the result of min_element is dereferenced; the caller checks.
  Raster* Nearest(int wanted) {
    return &*std::min_element(rasters_.begin(), rasters_.end(), [wanted](const Raster& a, const Raster& b) {
      return std::abs(a.texture->width() - wanted) < std::abs(b.texture->width() - wanted);
    });
  }

  RendererMark renderer_;
  std::string name_;
  // The SVG text, kept for the sprite's whole life because every new size is rasterised from it.
  std::string bytes_;
  int width_, height_;
  std::vector<Raster> rasters_;
  // Counts TextureFor calls; the raster with the lowest stamp is the least recently used.
  long long clock_ = 0;
};

// A length attribute of the <svg> element in pixels ("120", "120px"); nullopt for other units.
std::optional<double> PixelAttribute(const std::string& tag, const char* name) {
  // The leading space keeps "width" from matching inside "stroke-width". SvgNaturalSize turns line
  // breaks and tabs into spaces so that this still finds attributes on their own lines.
  std::string key = std::string(" ") + name + "=\"";
  size_t at = tag.find(key);
  if (at == std::string::npos) return std::nullopt;
  at += key.size();
  size_t end = tag.find('"', at);
  if (end == std::string::npos) return std::nullopt;
  std::string value = tag.substr(at, end - at);
  if (value.size() > 2 && value.compare(value.size() - 2, 2, "px") == 0) value.resize(value.size() - 2);
  char* rest = nullptr;
  double v = std::strtod(value.c_str(), &rest);
  // The number must fill the whole value, so "100%" and "10mm" are refused. Writing !(v > 0)
  // refuses NaN too, and the upper limit keeps the later conversion to int in range.
  if (value.empty() || rest != value.c_str() + value.size() || !(v > 0) || v > kMaxRasterWidth * 16.0) return std::nullopt;
  return v;
}
}  // namespace

std::optional<std::pair<int, int>> SvgNaturalSize(const std::string& svg) {
  size_t open = svg.find("<svg");
  size_t close = open == std::string::npos ? open : svg.find('>', open);
  if (close == std::string::npos) return std::nullopt;
  std::string tag = svg.substr(open, close - open);
  for (char& c : tag)
    if (c == '\n' || c == '\t' || c == '\r') c = ' ';
  auto w = PixelAttribute(tag, "width"), h = PixelAttribute(tag, "height");
  if (!w || !h) return std::nullopt;
  // As the SVG reader sizes its natural raster.
  return std::pair<int, int>{static_cast<int>(*w), static_cast<int>(*h)};
}

namespace {
std::shared_ptr<Sprite> Failed(RenderContext& renderer, const std::string& name, const std::string& why) {
  log::Warning("sprite \"" + name + "\" " + why + "; drawing a placeholder");
  return Placeholder(renderer, name);
}
}  // namespace

SDL_Surface* RasteriseSvg(const std::string& svg, int rasterWidth) {
  rasterWidth = std::clamp(rasterWidth, 1, kMaxRasterWidth);
  // The SVG reader leaks its parser (16 bytes a call, seen by LeakSanitizer) on text without an
  // <svg> element, so such text never reaches it.
  if (svg.find("<svg") == std::string::npos) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), int(svg.size()));
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, rasterWidth, 0);
  SDL_RWclose(rw);
  if (!surface) return nullptr;
  // The SVG reader sizes its surface by rounding the scaled picture up in single precision: asked
  // for 27 pixels of a 100-wide picture it returned 28 x 28 (100 x 0.27f is just above 27), the
  // picture in the first 27 and a clear last column and row. Stretched over the drawn rectangle
  // that drew the picture 1/28 smaller and a pixel off towards the top left, so only the
  // picture's own pixels are kept.
  auto natural = SvgNaturalSize(svg);
  if (!natural) return surface;
  int width = rasterWidth;
  int height = std::max(1, int(std::ceil(double(natural->second) * rasterWidth / natural->first - 1e-3)));
  if (surface->w <= width && surface->h <= height) return surface;
  width = std::min(width, surface->w), height = std::min(height, surface->h);
  SDL_Surface* cropped = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, surface->format->format);
  if (cropped) {
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    SDL_Rect source{0, 0, width, height};
    SDL_BlitSurface(surface, &source, cropped, nullptr);
  }
  SDL_FreeSurface(surface);
  return cropped;
}

int SvgWantedWidth(int naturalWidth, int naturalHeight, int pixelWidth, int pixelHeight) {
  // By the larger of the two scales, keeping the picture's proportions.
  double scale = std::max(double(pixelWidth) / naturalWidth, double(pixelHeight) / naturalHeight);
  return std::clamp(int(std::ceil(naturalWidth * scale)), 1, kMaxRasterWidth);
}

// Rounds up to a power of the step: 100 lies between steps 26 and 27, and step 27 is 107.6, giving
// 108. The small subtractions stop rounding noise from lifting an exact power such as 256 to the
// next step or pixel. Expects at most kMaxRasterWidth, because clamp needs its lower bound not to
// exceed its upper.
int SvgRasterWidth(int pixelWidth) {
  if (pixelWidth <= 1) return 1;
  double steps = std::ceil(std::log(double(pixelWidth)) / std::log(kRasterStep) - 1e-9);
  return std::clamp(int(std::ceil(std::pow(kRasterStep, steps) - 1e-6)), pixelWidth, kMaxRasterWidth);
}

std::unique_ptr<Texture> TextureFromSurface(RenderContext& renderer, SDL_Surface* surface) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer.sdl(), surface);
  if (!t) {
    log::Warning(std::string("cannot make a texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return std::make_unique<Texture>(t, surface->w, surface->h, RendererMark(renderer));
}

std::shared_ptr<Sprite> Placeholder(RenderContext& renderer, const std::string& name) {
  // Magenta and black squares: impossible to mistake for art.
  constexpr int kCells = 4, kCell = 4, kSize = kCells * kCell;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      bool magenta = ((x / kCell) + (y / kCell)) % 2 == 0;
      auto* row = static_cast<Uint32*>(s->pixels) + y * (s->pitch / 4);
      row[x] = magenta ? 0xFFFF00FFu : 0xFF000000u;
    }
  std::unique_ptr<Texture> texture = TextureFromSurface(renderer, s);
  SDL_FreeSurface(s);
  if (!texture) return nullptr;
  SDL_SetTextureScaleMode(texture->sdl(), SDL_ScaleModeNearest);
  return std::make_shared<PlaceholderSprite>(name, std::move(texture));
}

std::shared_ptr<Sprite> FromSurface(RenderContext& renderer, const std::string& name, SDL_Surface* surface) {
  if (!surface) return Failed(renderer, name, "has no picture");
  std::unique_ptr<Texture> texture = TextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  if (!texture) return Failed(renderer, name, "cannot be made into a texture");
  return std::make_shared<BitmapSprite>(name, std::move(texture));
}

std::shared_ptr<Sprite> LoadFile(RenderContext& renderer, const std::string& contentPath) {
  auto path = files::ContentPath(contentPath);
  if (!path) return Failed(renderer, contentPath, "is not a content path (" + path.error() + ")");
  auto bytes = files::ReadFile(path.value());
  if (!bytes) return Failed(renderer, contentPath, "cannot be read");
  SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
  if (EndsWithSvg(contentPath)) {
    // The SVG reader leaks on input that is not SVG at all; such files never reach it.
    if (bytes->find("<svg") == std::string::npos) {
      SDL_RWclose(rw);
      return Failed(renderer, contentPath, "is not a readable SVG");
    }
    auto size = SvgNaturalSize(bytes.value());
    if (!size) {
      // Sized in other units: only the SVG reader knows the natural size.
      SDL_Surface* natural = IMG_LoadSVG_RW(rw);
      if (natural && natural->w > 0 && natural->h > 0) size = std::pair<int, int>{natural->w, natural->h};
      if (natural) SDL_FreeSurface(natural);
    }
    SDL_RWclose(rw);
    if (!size || size->first <= 0 || size->second <= 0) return Failed(renderer, contentPath, "is not a readable SVG");
    return std::make_shared<SvgSprite>(renderer, contentPath, std::move(bytes.value()), size->first, size->second);
  }
  SDL_Surface* surface = IMG_Load_RW(rw, 1);
  if (!surface) return Failed(renderer, contentPath, std::string("is not a readable picture (") + IMG_GetError() + ")");
  return FromSurface(renderer, contentPath, surface);
}

}  // namespace engine::sprites
