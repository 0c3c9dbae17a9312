#pragma once
// Base of the colliders. A collider's layer is its object's layer. It attaches to the nearest
// Rigidbody2D on its object or its parents, else it gets a static body of its own at its object.
// Disabling the component (or its object) removes its fixtures; enabling builds them again.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsTypes.h"

class b2Fixture;
class b2Shape;

namespace engine {

class PhysicsBody;
class Rigidbody2D;

class Collider2D : public Component {
 public:
  Collider2D();
  ~Collider2D() override;

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  Vector2 offset() const { return offset_; }
  void SetOffset(Vector2 offset);
  // Physics material: Coulomb friction and restitution.
  float friction() const { return friction_; }
  void SetFriction(float friction);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);
  float density() const { return density_; }
  void SetDensity(float density);

  int layer() const;
  // The body this collider moves with (nullptr: none, or a static collider of its own).
  Rigidbody2D* attachedRigidbody() const;
  // World box around the collider's fixtures (its object's position when it has none).
  Bounds2D bounds() const;
  bool OverlapPoint(Vector2 worldPoint) const;
  // Number of Box2D fixtures built (a polygon may need several).
  int shapeCount() const { return static_cast<int>(fixtures_.size()); }
  std::uint64_t id() const { return id_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // Appends the collider's convex shapes; toBody maps the object's local coordinates (offset
  // included by the caller's shapes) into the body's frame.
  virtual void BuildShapes(const Affine2& toBody, std::vector<std::unique_ptr<b2Shape>>& out) const = 0;
  // Builds the fixtures again after a change of geometry.
  void Rebuild();
  Status ValidateMaterial() const;

 private:
  friend class PhysicsBody;
  friend struct PhysicsFields;
  friend class PhysicsWorld;
  friend class Rigidbody2D;
  void Attach();
  void Detach();
  void CreateFixtures();
  void DestroyFixtures();
  // Map from the object's local frame to its body's frame.
  Affine2 LocalToBody() const;
  // Rebuilds when the object's scale or place on its body changed since the fixtures were made.
  void RefreshIfMoved();

  bool isTrigger_ = false;
  Vector2 offset_;
  float friction_ = 0.4f;
  float bounciness_ = 0;
  float density_ = 1;
  std::uint64_t id_;
  PhysicsBody* body_ = nullptr;
  std::unique_ptr<PhysicsBody> ownBody_;
  std::vector<b2Fixture*> fixtures_;
  Affine2 builtLocalToBody_;
  Vector2 builtScale_;
};

}  // namespace engine
