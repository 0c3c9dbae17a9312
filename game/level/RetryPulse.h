#pragma once
// On the gameplay screen's Retry button: when the rider has hardly moved for a few seconds of a
// run (stuck upside down, lying in a pit, stopped at a wall), the button pulses so the player
// knows what to do.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class GameManager;

class RetryPulse : public engine::Component {
 public:
  engine::Ref<GameManager> _gm;
  float StuckSeconds = 3;       // game seconds without moving before the pulse starts
  float StillDistance = 0.5f;   // world units the rider may drift and still count as not moving
  bool Pulsing = false;

  void Start() override;
  void Update() override;
  engine::Status Validate() const override;

 private:
  void Settle();
  engine::Vector2 watched_;
  float stillSince_ = 0;
  bool watching_ = false;
};
