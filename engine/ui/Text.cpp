/*
 * Turns a label's text into textures, one per placed run, and draws them aligned in the node's
 * rectangle. Draw compares the text and a CacheKey with those of the last Rebuild, and lays out
 * and renders again only when they differ. Positions and tints are worked out at each draw, so
 * moving, realigning or recolouring a label needs no new textures.
 */
#include "engine/ui/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>

#include "engine/render/RenderContext.h"
#include "engine/ui/UiTree.h"

namespace engine {
namespace {
// 0, 0.5 or 1: where the block sits across (x) and down (y) its rectangle.
Vector2 AlignmentFractions(TextAnchor a) {
  // Relies on the enum's order, three across by three down: MiddleRight is 5, so 5 % 3 = 2 gives x
  // 1 and 5 / 3 = 1 gives y 0.5.
  int i = static_cast<int>(a);
  return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}
}  // namespace

Text::~Text() = default;

std::vector<TextRun> Text::Runs() const { return richText ? ParseRichText(text, bold) : PlainRuns(text, bold); }

Text::CacheKey Text::KeyFor(RenderContext* context, const UiNode& node) const {
  CacheKey k;
  k.bold = bold;
  k.richText = richText;
  // Rounded to whole pixels, at least 1: fontSize 36 at canvasScale 0.7 is 25.2, so 25.
  k.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * node.canvasScale)));
  k.wrapWidth = horizontalOverflow == HorizontalWrapMode::Wrap ? node.rect.width() * node.canvasScale : 0;
  k.lineSpacing = lineSpacing;
  if (context) k.context = RendererMark(*context);
  return k;
}

TextBlock Text::LayOut(const UiNode& node) const {
  CacheKey k = KeyFor(nullptr, node);
  // A zero wrapping width would mean "no limit": keep at least a pixel.
  float wrap = horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(1.0f, k.wrapWidth) : 0;
  return LayOutText(Runs(), k.pixelSize, wrap, lineSpacing);
}

std::vector<RectF> Text::Place(const TextBlock& block, const UiNode& node) const {
  std::vector<RectF> out;
  RectF rect = node.screenRect();
  Vector2 scale = node.localScale();
  Vector2 frac = AlignmentFractions(alignment);
  float boxWidth = node.rect.width() * node.canvasScale, boxHeight = node.rect.height() * node.canvasScale;
  // Negative when the block is taller than the box, so middle and lower alignments then spill over
  // the top edge.
  float top = (boxHeight - block.height()) * frac.y;
  for (const PlacedRun& r : block.runs) {
    float left = (boxWidth - block.lineWidths[r.line]) * frac.x;
    float y = top + block.lineHeight * static_cast<float>(r.line);
    out.push_back({rect.x + (left + r.x) * scale.x, rect.y + y * scale.y, r.width * scale.x, block.lineHeight * scale.y});
  }
  return out;
}

void Text::Rebuild(RenderContext& context, const UiNode& node) {
  cachedText_ = text;
  cachedKey_ = KeyFor(&context, node);
  cachedBlock_ = LayOut(node);
  cachedTextures_.clear();
  cached_ = true;
  for (const PlacedRun& r : cachedBlock_.runs) {
    std::unique_ptr<Texture> texture;
    TTF_Font* font = fonts::Get(r.run.bold, cachedKey_.pixelSize);
    if (font && context.sdl() && !r.run.text.empty()) {
      // White glyphs take whatever tint Draw passes, so a change of the label's colour needs no
      // rebuild.
      if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, r.run.text.c_str(), SDL_Color{255, 255, 255, 255})) {
        if (SDL_Texture* t = SDL_CreateTextureFromSurface(context.sdl(), s)) {
          SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
          texture = std::make_unique<Texture>(t, s->w, s->h, RendererMark(context));
        }
        SDL_FreeSurface(s);
      }
    }
    // Pushed even when null, because Draw pairs textures, places and runs by index.
    cachedTextures_.push_back(std::move(texture));
  }
}

void Text::Draw(RenderContext& context, const UiNode& node) {
  Color base = drawColor();
  if (text.empty() || base.a <= 0) return;
  if (!cached_ || text != cachedText_ || !(cachedKey_ == KeyFor(&context, node))) Rebuild(context, node);
  std::vector<RectF> places = Place(cachedBlock_, node);
  Vector2 scale = node.localScale();
  for (size_t i = 0; i < places.size(); ++i) {
    const Texture* t = cachedTextures_[i].get();
    if (!t) continue;
    const TextRun& run = cachedBlock_.runs[i].run;
    Color tint = run.hasColor ? Color{run.color.r, run.color.g, run.color.b, run.color.a * base.a} : base;
    // Uses the texture's own size, since stretching it to the laid-out width and line height could
    // distort the glyphs.
    RectF dst{places[i].x, places[i].y, static_cast<float>(t->width()) * scale.x, static_cast<float>(t->height()) * scale.y};
    context.DrawTexture(*t, dst, tint);
  }
}

Status Text::Validate() const {
  // Written as a negation so that NaN is refused too.
  if (!(fontSize > 0)) return Status::Error("fontSize must be positive");
  if (!(lineSpacing > 0)) return Status::Error("lineSpacing must be positive");
  return Status::Ok();
}

}  // namespace engine
