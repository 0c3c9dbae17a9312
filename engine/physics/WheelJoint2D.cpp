/*
 * Builds a Box2D wheel joint from the component's public fields and keeps it in step with later
 * changes. Build reads the fields once, while SetMotor and SetSuspension store new values and then
 * pass them to the live joint if there is one. Assigning a field directly does not by itself reach
 * an existing joint. Degrees are converted to radians on the way in and back on the way out.
 */
#include "engine/physics/WheelJoint2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/physics/B2Convert.h"
#include "engine/physics/Units.h"

namespace engine {
namespace {
// An unchecked cast, valid because Build creates nothing but wheel joints.
b2WheelJoint* Wheel(b2Joint* j) { return static_cast<b2WheelJoint*>(j); }
}  // namespace

b2Joint* WheelJoint2D::Build(b2World& world, b2Body* own, b2Body* other, const b2Vec2& ownAnchor,
                             const b2Vec2& otherAnchor) {
  b2WheelJointDef def;
  def.bodyA = own;  // the chassis
  // The order matters: the axis is fixed in body A, and motor and joint speed are measured as B
  // relative to A. An angle of 90 turns (1, 0) into (0, 1), the chassis' up.
  def.bodyB = other;
  def.localAnchorA = ownAnchor;
  def.localAnchorB = otherAnchor;
  // The object's frame turns like its body's, so the local axis is the body-frame axis.
  def.localAxisA = ToB2(Rotate({1, 0}, suspensionAngle));
  def.enableMotor = useMotor;
  def.motorSpeed = units::ToRadians(motorSpeed);
  def.maxMotorTorque = maxMotorTorque;
  def.enableLimit = useLimits;
  def.lowerTranslation = lowerTranslation;
  def.upperTranslation = upperTranslation;
  def.collideConnected = enableCollision;
  // Stiffness depends on both masses as they are now. With masses 4 and 1 the effective mass is
  // 0.8, so 2 Hz gives 0.8 * (2 * pi * 2)^2, about 126. A later mass change has no effect until
  // ApplySpring runs again.
  b2LinearStiffness(def.stiffness, def.damping, frequency, dampingRatio, own, other);
  return world.CreateJoint(&def);
}

void WheelJoint2D::SetMotor(bool enabled, float speedDegrees, float maxTorque) {
  useMotor = enabled;
  motorSpeed = speedDegrees;
  // A negative torque becomes 0, and so does NaN, because the comparison inside std::max is then
  // false.
  maxMotorTorque = std::max(0.0f, maxTorque);
  if (b2Joint* j = joint()) {
    Wheel(j)->EnableMotor(enabled);
    Wheel(j)->SetMotorSpeed(units::ToRadians(speedDegrees));
    Wheel(j)->SetMaxMotorTorque(maxMotorTorque);
  }
}

void WheelJoint2D::SetSuspension(float frequencyHz, float damping) {
  // Written as negated comparisons so that NaN is refused too; the old spring stays.
  if (!(frequencyHz > 0) || !(damping >= 0)) return;
  frequency = frequencyHz;
  dampingRatio = damping;
  ApplySpring();
}

void WheelJoint2D::ApplySpring() {
  b2Joint* j = joint();
  if (!j) return;
  float stiffness = 0, damping = 0;
  b2LinearStiffness(stiffness, damping, frequency, dampingRatio, j->GetBodyA(), j->GetBodyB());
  Wheel(j)->SetStiffness(stiffness);
  Wheel(j)->SetDamping(damping);
}

float WheelJoint2D::jointSpeed() const {
  return joint() ? units::ToDegrees(Wheel(joint())->GetJointAngularSpeed()) : 0.0f;
}

float WheelJoint2D::jointTranslation() const { return joint() ? Wheel(joint())->GetJointTranslation() : 0.0f; }

Status WheelJoint2D::Validate() const {
  for (float v : {suspensionAngle, frequency, dampingRatio, motorSpeed, maxMotorTorque, lowerTranslation, upperTranslation})
    if (!std::isfinite(v)) return Status::Error("values must be finite numbers");
  // Crossed limits are an error only when limits are in use.
  if (useLimits && lowerTranslation > upperTranslation)
    return Status::Error("lowerTranslation must not be greater than upperTranslation");
  if (!(frequency > 0)) return Status::Error("frequency must be greater than 0");
  if (dampingRatio < 0) return Status::Error("dampingRatio must not be negative");
  if (maxMotorTorque < 0) return Status::Error("maxMotorTorque must not be negative");
  return Joint2D::Validate();
}

}  // namespace engine
