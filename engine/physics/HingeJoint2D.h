#pragma once
// A pin joint: the two anchors are held together, the bodies turn freely about them, within
// limits when useLimits is set. jointAngle is this body's angle relative to the connected body,
// less the angle it had when the joint was made; limits apply to it, in degrees.
#include "engine/physics/Joint2D.h"

namespace engine {

class HingeJoint2D : public Joint2D {
 public:
  bool useLimits = false;
  float lowerAngle = 0;  // degrees
  float upperAngle = 0;  // degrees
  bool useMotor = false;
  float motorSpeed = 0;  // degrees per second of jointAngle
  float maxMotorTorque = 10000;

  void SetLimits(bool enabled, float lowerDegrees, float upperDegrees);
  void SetMotor(bool enabled, float speedDegrees, float maxTorque);
  float jointAngle() const;  // degrees
  float jointSpeed() const;  // degrees per second

  Status Validate() const override;

 protected:
  b2Joint* Build(b2World& world, b2Body* own, b2Body* other, const b2Vec2& ownAnchor,
                 const b2Vec2& otherAnchor) override;
};

}  // namespace engine
