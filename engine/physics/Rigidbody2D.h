#pragma once
// A rigid body: one Box2D body for its object. Colliders on the object and on children without a
// body of their own attach to it. Angles in degrees, angular velocity in degrees per second.
//
// Without an explicit mass the body's mass comes from its colliders' densities (area x density);
// SetMass fixes the mass and scales the colliders' contributions to match.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

class b2Body;
class b2Joint;

namespace engine {

class PhysicsBody;
class PhysicsWorld;

class Rigidbody2D : public Component {
 public:
  Rigidbody2D();
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType() const { return bodyType_; }
  void SetBodyType(RigidbodyType2D type);
  bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }
  void SetKinematic(bool kinematic) { SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic); }

  // Frozen axes. Freezing everything holds the body in place (Box2D: a kinematic body at rest, so
  // joints and contacts see it as immovable); freezing one axis uses a joint to the world.
  RigidbodyConstraints2D constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints2D constraints);
  void ClearConstraints() { SetConstraints(RigidbodyConstraints2D::None); }
  void FreezeAll() { SetConstraints(RigidbodyConstraints2D::FreezeAll); }

  float mass() const;
  void SetMass(float mass);
  bool useAutoMass() const { return useAutoMass_; }
  void SetUseAutoMass(bool automatic);
  // Rotational inertia about the centre of mass.
  float inertia() const;
  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  float drag() const { return drag_; }  // linear damping
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);

  Vector2 velocity() const;
  void SetVelocity(Vector2 velocity);
  float angularVelocity() const;  // degrees per second, anticlockwise positive
  void SetAngularVelocity(float degreesPerSecond);
  float speed() const { return velocity().Magnitude(); }

  // Force: applied during the next fixed step. Impulse: changes the velocity at once by impulse / mass.
  void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
  // Impulse: changes the angular velocity at once by impulse / inertia radians per second, that is
  // impulse / inertia * 180 / pi degrees per second (units::AngularVelocityChangeDegrees).
  // Force: a torque during the next fixed step.
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  Vector2 worldCenterOfMass() const;
  Vector2 position() const;
  float rotation() const;  // degrees
  // Teleports the body (and its object).
  void SetPosition(Vector2 position);
  void SetRotation(float degrees);
  // Moves the body to the target during the next fixed step, sweeping through what lies between.
  void MovePosition(Vector2 target);
  void MoveRotation(float degrees);

  bool simulated() const { return simulated_; }
  void SetSimulated(bool simulated);
  CollisionDetectionMode2D collisionDetectionMode() const { return collisionDetection_; }
  void SetCollisionDetectionMode(CollisionDetectionMode2D mode);
  bool sleepingAllowed() const { return sleepingAllowed_; }
  void SetSleepingAllowed(bool allowed);
  bool IsSleeping() const;
  bool IsAwake() const { return !IsSleeping(); }
  void Sleep();
  void WakeUp();

  Status Validate() const override;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Engine side: the Box2D body (nullptr until the object is awake in a scene with physics).
  b2Body* body() const;
  // Creates the body if possible; colliders call this when they wake before their body.
  PhysicsBody* EnsureBody();

 private:
  friend class PhysicsWorld;
  friend class Collider2D;
  friend struct PhysicsFields;
  void ApplySettings();
  void ApplyConstraints();
  void RemoveLockJoint();
  void UpdateMass();
  void BeforeStep(float dt);
  void AfterStep();
  void ReleaseBody();

  RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
  RigidbodyConstraints2D constraints_ = RigidbodyConstraints2D::None;
  bool useAutoMass_ = true;
  float mass_ = 1;
  float gravityScale_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  Vector2 initialVelocity_;
  float initialAngularVelocity_ = 0;
  bool simulated_ = true;
  bool sleepingAllowed_ = true;
  CollisionDetectionMode2D collisionDetection_ = CollisionDetectionMode2D::Discrete;

  struct Move {
    bool position = false, rotation = false;
    Vector2 target;
    float targetDegrees = 0;
    Vector2 velocityBefore;
    float angularBefore = 0;
  } move_;
  std::unique_ptr<PhysicsBody> body_;
  b2Joint* lockJoint_ = nullptr;
};

}  // namespace engine
