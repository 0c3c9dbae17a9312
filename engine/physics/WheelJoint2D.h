#pragma once
// A wheel on a suspension: sits on the chassis, connectedBody is the wheel. The wheel's anchor
// slides along the suspension axis (suspensionAngle degrees in the chassis object's local frame;
// 90 is the chassis' up) on a spring of the given frequency and damping ratio, and turns freely,
// or driven by the motor. Motor speed is the wheel's angular velocity relative to the chassis.
#include "engine/physics/Joint2D.h"

namespace engine {

class WheelJoint2D : public Joint2D {
 public:
  float suspensionAngle = 90;  // degrees
  float frequency = 2;         // Hz
  float dampingRatio = 0.7f;
  bool useMotor = false;
  float motorSpeed = 0;  // degrees per second
  float maxMotorTorque = 10000;
  // A bump stop: the anchor's travel along the axis is held between the two translations (world
  // units, positive towards the axis direction), so a hard landing cannot bottom the wheel out.
  bool useLimits = false;
  float lowerTranslation = 0;
  float upperTranslation = 0;

  void SetMotor(bool enabled, float speedDegrees, float maxTorque);
  void SetSuspension(float frequencyHz, float damping);
  float jointSpeed() const;        // degrees per second
  float jointTranslation() const;  // along the axis

  Status Validate() const override;

 protected:
  b2Joint* Build(b2World& world, b2Body* own, b2Body* other, const b2Vec2& ownAnchor,
                 const b2Vec2& otherAnchor) override;

 private:
  void ApplySpring();
};

}  // namespace engine
