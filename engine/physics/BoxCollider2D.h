/*
 * A box collider whose full width and height are kept in local units and scaled only when its
 * shape is built.
 */
#pragma once
#include "engine/physics/Collider2D.h"

namespace engine {

class BoxCollider2D : public Collider2D {
 public:
  Vector2 size() const { return size_; }
  void SetSize(Vector2 size);
  Status Validate() const override;

 protected:
  void BuildShapes(const Affine2& toBody, std::vector<std::unique_ptr<b2Shape>>& out) const override;

 private:
  friend struct PhysicsFields;
  Vector2 size_{1, 1};
};

}  // namespace engine
