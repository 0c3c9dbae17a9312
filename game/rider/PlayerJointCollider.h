#pragma once
// A trigger sensor on a limb: touching the ground, a drawn line, a spiked ball or the scooter asks
// the limb's joint to break (it breaks at its next check while the level is being played).
#include "engine/core/Component.h"

class PlayerJointCollider : public engine::Component {
 public:
  engine::Ref<engine::GameObject> PartToBreak;  // defaults to the sensor's parent
  bool Broke = false;

  void Start() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
};
