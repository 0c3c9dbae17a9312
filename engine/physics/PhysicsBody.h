#pragma once
// Engine side of one Box2D body: the object it moves, the colliders on it, and the pose last
// exchanged with the object's transform (so a move by code is told apart from the simulation's).
#include <vector>

#include "engine/core/Math.h"

class b2Body;

namespace engine {

class Collider2D;
class GameObject;
class PhysicsWorld;
class Rigidbody2D;

class PhysicsBody {
 public:
  // rigidbody is nullptr for the static body of a collider without one.
  PhysicsBody(PhysicsWorld& world, GameObject& object, Rigidbody2D* rigidbody);
  ~PhysicsBody();
  PhysicsBody(const PhysicsBody&) = delete;
  PhysicsBody& operator=(const PhysicsBody&) = delete;

  b2Body* body() const { return body_; }
  GameObject& object() const { return object_; }
  Rigidbody2D* rigidbody() const { return rigidbody_; }
  PhysicsWorld* world() const { return world_; }
  int depth() const { return depth_; }
  const std::vector<Collider2D*>& colliders() const { return colliders_; }

  void AddCollider(Collider2D& c);
  void RemoveCollider(Collider2D& c);
  // Teleports the body when its object was moved by code since the last exchange.
  void PullFromTransform();
  // Writes the simulated pose of an awake body to the object (a sleeping body has not moved).
  void PushToTransform();
  // Remembers the object's current pose as the exchanged one.
  void RememberPose();
  // The world is going: forget every Box2D pointer.
  void WorldGone();

 private:
  PhysicsWorld* world_;
  GameObject& object_;
  Rigidbody2D* rigidbody_;
  b2Body* body_ = nullptr;
  int depth_ = 0;
  std::vector<Collider2D*> colliders_;
  Vector2 pose_;
  float poseDegrees_ = 0;
};

}  // namespace engine
