/*
 * Turns a size and an offset into one four-cornered polygon in the body's frame. SetSize and
 * Validate apply the same limits, and Collider2D calls BuildShapes whenever it makes fixtures.
 */
#include "engine/physics/BoxCollider2D.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/PolygonSplit.h"

namespace engine {

void BoxCollider2D::SetSize(Vector2 size) {
  // Written as a negated >= so that NaN, which fails every such comparison, is refused too.
  if (!(size.x >= polygon::kWeldDistance && size.y >= polygon::kWeldDistance && std::isfinite(size.x) && std::isfinite(size.y))) {
    log::Warning("BoxCollider2D on \"" + gameObject().Path() + "\": ignored a bad size");
    return;
  }
  size_ = size;
  Rebuild();
}

Status BoxCollider2D::Validate() const {
  if (!std::isfinite(size_.x) || !std::isfinite(size_.y)) return Status::Error("size must be a finite number");
  if (!(size_.x >= polygon::kWeldDistance && size_.y >= polygon::kWeldDistance))
    return Status::Error("size must be at least 0.005 on both axes");
  return ValidateMaterial();
}

void BoxCollider2D::BuildShapes(const Affine2& toBody, std::vector<std::unique_ptr<b2Shape>>& out) const {
  Vector2 h = size_ * 0.5f, o = offset();
  // Each corner is mapped on its own, because a turned child under uneven scale can become a
  // parallelogram. A 2 by 1 box without offset starts from corners between (-1, -0.5) and (1,
  // 0.5).
  Vector2 corners[4] = {toBody.Apply(o + Vector2{-h.x, -h.y}), toBody.Apply(o + Vector2{h.x, -h.y}),
                        toBody.Apply(o + Vector2{h.x, h.y}), toBody.Apply(o + Vector2{-h.x, h.y})};
  if (!polygon::IsSafeConvexPiece(corners, 4)) {
    log::Warning("BoxCollider2D on \"" + gameObject().Path() + "\": too small at this scale, no shape");
    return;
  }
  b2Vec2 pts[4];
  for (int i = 0; i < 4; ++i) pts[i] = ToB2(corners[i]);
  auto shape = std::make_unique<b2PolygonShape>();
  shape->Set(pts, 4);
  out.push_back(std::move(shape));
}

}  // namespace engine
