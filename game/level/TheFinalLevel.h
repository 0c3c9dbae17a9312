#pragma once
// One scripted zone of the last level's ending: when the rider's head enters it, it frees the
// ragdoll's head and then either throws the ragdoll (Part2) or starts a ball shooter (Part3), once.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class BallShooter;

class TheFinalLevel : public engine::Component {
 public:
  bool Part2 = false;
  bool Part3 = false;
  engine::Vector2 AddForce;
  engine::Ref<engine::GameObject> Ragdoll;  // its children carry rigid bodies, one is "rHead"
  engine::Ref<::BallShooter> BallShooter;

  void OnTriggerEnter2D(engine::Collider2D& other) override;
};
