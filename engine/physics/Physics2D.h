#pragma once
// Queries and collision filters of the active scene's physics world.
//
// Ray casts report the nearest collider whose layer is in the mask. Box2D does not report a
// collider the ray starts inside. Triggers are reported when PhysicsModule::queriesHitTriggers is
// set (the default).
#include <limits>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class Transform;

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Rigidbody2D* rigidbody = nullptr;  // the collider's attached body, if any
  Vector2 point;
  Vector2 normal;
  float distance = 0;
  float fraction = 0;  // of the cast's length (of kMaxRayDistance for an unlimited cast)
  explicit operator bool() const { return collider != nullptr; }
  Transform* transform() const;
};

namespace Physics2D {

inline constexpr unsigned kDefaultRaycastLayers = ~layers::Mask(layers::kIgnoreRaycast);
// An unlimited cast stops here.
inline constexpr float kMaxRayDistance = 100000.0f;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                     unsigned layerMask = kDefaultRaycastLayers);
// A collider (of a layer in the mask) that contains the point or touches the circle.
Collider2D* OverlapPoint(Vector2 point, unsigned layerMask = layers::kAll);
Collider2D* OverlapCircle(Vector2 center, float radius, unsigned layerMask = layers::kAll);

// Contacts between these two colliders are ignored (or allowed again) until either is destroyed.
void IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore = true);
bool GetIgnoreCollision(const Collider2D& a, const Collider2D& b);
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);

}  // namespace Physics2D

}  // namespace engine
