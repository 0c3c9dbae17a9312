/*
 * Computes world values from local ones by walking up the parent chain on each call. Nothing is
 * cached, so a change to any ancestor shows at once, and the cost grows with depth. The setters
 * convert world values back through the parent and store only local ones.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

namespace engine {

Affine2 Affine2::TRS(Vector2 p, float degrees, Vector2 s) {
  float c = std::cos(degrees * kDeg2Rad), n = std::sin(degrees * kDeg2Rad);
  Affine2 m;
  // Scale applies first, then rotation. With 90 degrees and scale (2, 1), the local point (1, 0)
  // lands at (0, 2) from the position.
  m.a = c * s.x;
  m.b = n * s.x;
  m.c = -n * s.y;
  m.d = c * s.y;
  m.t = p;
  return m;
}

// The right operand applies first: (A * B).Apply(p) equals A.Apply(B.Apply(p)).
Affine2 Affine2::operator*(const Affine2& o) const {
  Affine2 m;
  m.a = a * o.a + c * o.b;
  m.b = b * o.a + d * o.b;
  m.c = a * o.c + c * o.d;
  m.d = b * o.c + d * o.d;
  m.t = Apply(o.t);
  return m;
}

Affine2 Affine2::Inverse() const {
  float det = a * d - b * c;
  if (std::fabs(det) < 1e-12f) return {};  // a zero scale has no inverse; treat as identity
  Affine2 m;
  m.a = d / det;
  m.b = -b / det;
  m.c = -c / det;
  m.d = a / det;
  // Uses the inverse linear part just computed, so it must come after those four lines.
  m.t = {-(m.a * t.x + m.c * t.y), -(m.b * t.x + m.d * t.y)};
  return m;
}

Affine2 Transform::LocalToWorld() const {
  Affine2 m = LocalToParent();
  // Each ancestor is multiplied on the left, so it applies after everything below it.
  for (GameObject* p = owner_.parent(); p; p = p->parent()) m = p->transform.LocalToParent() * m;
  return m;
}

Vector3 Transform::position() const {
  GameObject* p = owner_.parent();
  if (!p) return localPosition;
  Vector2 w = p->transform.LocalToWorld().Apply(localPosition);
  return {w.x, w.y, localPosition.z};
}

void Transform::SetPosition(Vector3 world) {
  GameObject* p = owner_.parent();
  if (!p) {
    localPosition = world;
    return;
  }
  Vector2 l = p->transform.LocalToWorld().Inverse().Apply(world);
  // The parent chain affects x and y only; z is stored as given.
  localPosition = {l.x, l.y, world.z};
}

float Transform::rotation() const {
  float r = localRotation;
  // Angles are summed without wrapping: 270 under a parent at 180 reads 450.
  for (GameObject* p = owner_.parent(); p; p = p->parent()) r += p->transform.localRotation;
  return r;
}

void Transform::SetRotation(float worldDegrees) {
  GameObject* p = owner_.parent();
  localRotation = p ? worldDegrees - p->transform.rotation() : worldDegrees;
}

Vector2 Transform::lossyScale() const {
  // Multiplies scales axis by axis and ignores rotations between the levels.
  Vector2 s{localScale.x, localScale.y};
  for (GameObject* p = owner_.parent(); p; p = p->parent()) {
    s.x *= p->transform.localScale.x;
    s.y *= p->transform.localScale.y;
  }
  return s;
}

Vector2 Transform::TransformPoint(Vector2 local) const { return LocalToWorld().Apply(local); }
Vector2 Transform::InverseTransformPoint(Vector2 world) const {
  return LocalToWorld().Inverse().Apply(world);
}
Vector2 Transform::TransformDirection(Vector2 local) const { return Rotate(local, rotation()); }

}  // namespace engine
