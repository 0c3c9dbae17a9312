#include "engine/render/SpriteRenderer.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/SortingFields.h"
#include "engine/core/GameObject.h"

namespace engine {

void SpriteRenderer::SetSprite(const std::string& contentPath) {
  spritePath_ = contentPath;
  sprite_.reset();
}

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> sprite) {
  spritePath_ = sprite ? sprite->name() : "";
  sprite_ = std::move(sprite);
}

Sprite* SpriteRenderer::sprite() {
  if (!sprite_ && !spritePath_.empty())
    if (RenderContext* r = RenderContext::Current()) sprite_ = r->LoadSprite(spritePath_);
  return sprite_.get();
}

Vector2 SpriteRenderer::drawnSize() {
  if (size.x != 0 || size.y != 0) return size;
  Sprite* s = sprite();
  if (!s || s->pixelsPerUnit <= 0) return {};
  return {float(s->width()) / s->pixelsPerUnit, float(s->height()) / s->pixelsPerUnit};
}

// Loading at wake-up reports a missing picture when the scene loads, not at its first frame.
void SpriteRenderer::Awake() { sprite(); }

void SpriteRenderer::Draw(RenderContext& context, const CameraView& view) {
  Sprite* s = sprite();
  if (!s || color.a <= 0) return;
  Affine2 m = transform().LocalToWorld();
  Vector2 local = drawnSize();
  // Lengths of the transformed axes, and a mirror when the transform flips one of them: turned by
  // the x axis's angle, a mirrored picture is the one flipped along its y axis.
  float sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  bool mirrored = m.a * m.d - m.b * m.c < 0;
  float angle = std::atan2(m.b, m.a) * kRad2Deg;
  float w = local.x * sx * view.pixelsPerUnit, h = local.y * sy * view.pixelsPerUnit;
  if (w <= 0 || h <= 0) return;
  Vector2 centre = view.WorldToScreen(m.t);
  // A rotated rectangle fits in a circle of half its diagonal: cull by that.
  float reach = 0.5f * std::hypot(w, h);
  if (!view.Overlaps({centre.x - reach, centre.y - reach, 2 * reach, 2 * reach})) return;
  const Texture* t = s->TextureFor(int(std::lround(w)), int(std::lround(h)));
  if (!t) return;
  RectF dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
  context.DrawTexture(*t, dst, color, angle, nullptr, flipX, flipY != mirrored);
}

ENGINE_REGISTER_COMPONENT(SpriteRenderer, [](FieldTable<SpriteRenderer>& t) {
  t.Setter<std::string>("Sprite", [](SpriteRenderer& r, std::string path) { r.SetSprite(path); })
      .Field("color", &SpriteRenderer::color)
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY)
      .Field("size", &SpriteRenderer::size);
  AddSortingFields(t);
});

}  // namespace engine
