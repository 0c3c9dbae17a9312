#pragma once
// Base of the joints. A joint sits on an object with a Rigidbody2D and ties that body to
// connectedBody (empty: the world). Anchors are in local coordinates of their objects: `anchor` of
// the joint's own object, `connectedAnchor` of the connected body's object (world coordinates
// when connected to the world). The Box2D joint is made at the first fixed step after both bodies
// exist, and removed when the component is disabled or destroyed, or when either body goes.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class b2Body;
class b2Joint;
class b2World;
struct b2Vec2;

namespace engine {

class Rigidbody2D;
class PhysicsWorld;

class Joint2D : public Component {
 public:
  ~Joint2D() override;

  Ref<Rigidbody2D> connectedBody;
  Vector2 anchor;
  Vector2 connectedAnchor;
  // When set, connectedAnchor is computed when the joint is made so both anchors start at the
  // same world point.
  bool autoConfigureConnectedAnchor = true;
  // Whether the two connected bodies collide with each other.
  bool enableCollision = false;

  void SetConnectedBody(Rigidbody2D* body);
  Rigidbody2D* attachedRigidbody() const;
  // World position of `anchor` on this body, and of `connectedAnchor` on the connected body.
  // Their distance is how far the joint has been pulled apart.
  Vector2 WorldAnchorA() const;
  Vector2 WorldAnchorB() const;
  // Force and torque the joint applied in the last fixed step.
  Vector2 reactionForce() const;
  float reactionTorque() const;
  bool created() const { return joint_ != nullptr; }

  Status Validate() const override;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // Makes the Box2D joint between own (this object's body) and other (connected body or the
  // world's anchor body), anchors given in each body's frame.
  virtual b2Joint* Build(b2World& world, b2Body* own, b2Body* other, const b2Vec2& ownAnchor,
                         const b2Vec2& otherAnchor) = 0;
  b2Joint* joint() const { return joint_; }
  // Recreates the joint after a change that Box2D cannot apply in place.
  void Recreate();

 private:
  friend class PhysicsWorld;
  friend class PhysicsBody;
  // Called by the world: true once made, or once it can never be made.
  bool TryCreate();
  void DestroyJoint();
  // One of the bodies is going away: drop the joint and wait for them again.
  void OnBodyGone();
  void AutoConfigure();
  PhysicsWorld* World() const;

  b2Joint* joint_ = nullptr;
  bool queued_ = false;
  // Set once a connected body was given: if it dies the joint is not moved to the world.
  bool hadConnectedBody_ = false;
};

}  // namespace engine
