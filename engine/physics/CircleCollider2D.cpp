/*
 * Turns a radius and an offset into one Box2D circle in the body's frame. SetRadius and Validate
 * share their limits, and Collider2D calls BuildShapes when it makes fixtures.
 */
#include "engine/physics/CircleCollider2D.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/PolygonSplit.h"

namespace engine {

void CircleCollider2D::SetRadius(float radius) {
  if (!(std::isfinite(radius) && radius >= polygon::kWeldDistance)) {
    log::Warning("CircleCollider2D on \"" + gameObject().Path() + "\": ignored a bad radius");
    return;
  }
  radius_ = radius;
  Rebuild();
}

Status CircleCollider2D::Validate() const {
  if (!std::isfinite(radius_)) return Status::Error("radius must be a finite number");
  if (!(radius_ >= polygon::kWeldDistance)) return Status::Error("radius must be at least 0.005");
  return ValidateMaterial();
}

void CircleCollider2D::BuildShapes(const Affine2& toBody, std::vector<std::unique_ptr<b2Shape>>& out) const {
  // A Box2D circle cannot become an ellipse, so one factor serves both axes: radius 0.5 at scale
  // (2, 3) gives 1.5. hypot also keeps the factor positive for mirrored objects.
  float scale = std::max(std::hypot(toBody.a, toBody.b), std::hypot(toBody.c, toBody.d));
  float r = radius_ * scale;
  Vector2 c = toBody.Apply(offset());
  // Checked again after scaling, which can shrink a valid radius below the limit.
  if (!(std::isfinite(r) && r >= polygon::kWeldDistance && std::isfinite(c.x) && std::isfinite(c.y))) {
    log::Warning("CircleCollider2D on \"" + gameObject().Path() + "\": too small at this scale, no shape");
    return;
  }
  auto shape = std::make_unique<b2CircleShape>();
  shape->m_p = ToB2(c);
  shape->m_radius = r;
  out.push_back(std::move(shape));
}

}  // namespace engine
