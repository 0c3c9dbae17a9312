/*
 * Turns the degree-based fields into a Box2D revolute joint and keeps that joint in step with
 * later changes. Build reads the fields as they stand when the base class makes the joint.
 * SetLimits and SetMotor store their values first and then pass them to the live joint if there is
 * one, so a call made before creation takes effect through Build. A field written directly reaches
 * Box2D only at the next Build.
 */
#include "engine/physics/HingeJoint2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Units.h"

namespace engine {
namespace {
b2RevoluteJoint* Revolute(b2Joint* j) { return static_cast<b2RevoluteJoint*>(j); }
}  // namespace

b2Joint* HingeJoint2D::Build(b2World& world, b2Body* own, b2Body* other, const b2Vec2& ownAnchor,
                             const b2Vec2& otherAnchor) {
  // Box2D measures bodyB's angle against bodyA's: this body is B, so jointAngle is its own turn.
  b2RevoluteJointDef def;
  def.bodyA = other;
  def.bodyB = own;
  def.localAnchorA = otherAnchor;
  def.localAnchorB = ownAnchor;
  // The pose at creation counts as zero: with own at 50 degrees and other at 20 the reference is
  // 30, so jointAngle starts at 0.
  def.referenceAngle = own->GetAngle() - other->GetAngle();
  def.enableLimit = useLimits;
  def.lowerAngle = units::ToRadians(lowerAngle);
  def.upperAngle = units::ToRadians(upperAngle);
  def.enableMotor = useMotor;
  def.motorSpeed = units::ToRadians(motorSpeed);
  def.maxMotorTorque = maxMotorTorque;
  def.collideConnected = enableCollision;
  return world.CreateJoint(&def);
}

void HingeJoint2D::SetLimits(bool enabled, float lowerDegrees, float upperDegrees) {
  // The negated <= also rejects NaN in either bound, as comparisons with NaN are false.
  if (!(lowerDegrees <= upperDegrees)) {
    log::Warning("HingeJoint2D on \"" + gameObject().Path() + "\": lower limit above upper limit, ignored");
    return;
  }
  useLimits = enabled;
  lowerAngle = lowerDegrees;
  upperAngle = upperDegrees;
  if (b2Joint* j = joint()) {
    Revolute(j)->EnableLimit(enabled);
    Revolute(j)->SetLimits(units::ToRadians(lowerDegrees), units::ToRadians(upperDegrees));
  }
}

void HingeJoint2D::SetMotor(bool enabled, float speedDegrees, float maxTorque) {
  useMotor = enabled;
  motorSpeed = speedDegrees;
  // Negative torque becomes 0, and so does NaN, because std::max keeps its first argument when the
  // comparison is false.
  maxMotorTorque = std::max(0.0f, maxTorque);
  if (b2Joint* j = joint()) {
    Revolute(j)->EnableMotor(enabled);
    Revolute(j)->SetMotorSpeed(units::ToRadians(speedDegrees));
    Revolute(j)->SetMaxMotorTorque(maxMotorTorque);
  }
}

float HingeJoint2D::jointAngle() const {
  return joint() ? units::ToDegrees(Revolute(joint())->GetJointAngle()) : 0.0f;
}

float HingeJoint2D::jointSpeed() const {
  return joint() ? units::ToDegrees(Revolute(joint())->GetJointSpeed()) : 0.0f;
}

Status HingeJoint2D::Validate() const {
  for (float v : {lowerAngle, upperAngle, motorSpeed, maxMotorTorque})
    if (!std::isfinite(v)) return Status::Error("values must be finite numbers");
  if (!(lowerAngle <= upperAngle)) return Status::Error("lowerAngle must not be above upperAngle");
  if (maxMotorTorque < 0) return Status::Error("maxMotorTorque must not be negative");
  return Joint2D::Validate();
}

}  // namespace engine
