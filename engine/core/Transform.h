#pragma once
// Position, rotation about z (degrees) and scale of an object, relative to its parent.
#include "engine/core/Math.h"

namespace engine {

class GameObject;

// A 2D affine map: world = linear * local + translation.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1;  // column-major 2x2: [a c; b d]
  Vector2 t;
  Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + t.x, b * p.x + d * p.y + t.y}; }
  Vector2 ApplyLinear(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine2 Inverse() const;
  Affine2 operator*(const Affine2& o) const;
  static Affine2 TRS(Vector2 position, float degrees, Vector2 scale);
};

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  Vector3 localPosition;
  float localRotation = 0;  // degrees about z
  Vector3 localScale{1, 1, 1};

  Vector3 position() const;  // world
  void SetPosition(Vector3 world);
  float rotation() const;  // world degrees about z
  void SetRotation(float worldDegrees);
  Vector2 lossyScale() const;

  Vector2 TransformPoint(Vector2 local) const;
  Vector2 InverseTransformPoint(Vector2 world) const;
  Vector2 TransformDirection(Vector2 local) const;  // rotation only
  Vector2 right() const { return TransformDirection({1, 0}); }
  Vector2 up() const { return TransformDirection({0, 1}); }
  void Translate(Vector2 worldDelta) { SetPosition(position() + Vector3(worldDelta)); }

  Affine2 LocalToWorld() const;
  Affine2 LocalToParent() const {
    return Affine2::TRS(localPosition, localRotation, {localScale.x, localScale.y});
  }
  GameObject& gameObject() const { return owner_; }

 private:
  GameObject& owner_;
};

}  // namespace engine
