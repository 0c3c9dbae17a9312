#pragma once
// The game speaks degrees and degrees per second; Box2D speaks radians. Conversions live here so
// every call site converts the same way.
#include "engine/core/Math.h"

namespace engine::units {

inline constexpr float ToRadians(float degrees) { return degrees * kDeg2Rad; }
inline constexpr float ToDegrees(float radians) { return radians * kRad2Deg; }

// A torque impulse J changes the angular velocity by J / I radians per second (I: rotational
// inertia about the centre of mass, as Box2D's b2Body::ApplyAngularImpulse does); the API reports
// that change in degrees per second. A body that cannot turn (I = 0) does not change.
inline constexpr float AngularVelocityChangeDegrees(float torqueImpulse, float inertia) {
  return inertia > 0 ? ToDegrees(torqueImpulse / inertia) : 0.0f;
}

// A torque T held for one step dt acts like the impulse T * dt.
inline constexpr float TorqueStepChangeDegrees(float torque, float inertia, float dt) {
  return AngularVelocityChangeDegrees(torque * dt, inertia);
}

}  // namespace engine::units
