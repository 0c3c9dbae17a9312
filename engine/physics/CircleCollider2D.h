#pragma once
#include "engine/physics/Collider2D.h"

namespace engine {

class CircleCollider2D : public Collider2D {
 public:
  float radius() const { return radius_; }
  void SetRadius(float radius);
  Status Validate() const override;

 protected:
  // A scaled object scales the radius by its larger axis.
  void BuildShapes(const Affine2& toBody, std::vector<std::unique_ptr<b2Shape>>& out) const override;

 private:
  friend struct PhysicsFields;
  float radius_ = 0.5f;
};

}  // namespace engine
