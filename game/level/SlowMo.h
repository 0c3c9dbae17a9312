#pragma once
// A zone that slows time while the rider's head passes through it, once per level load.
#include "engine/core/Component.h"

class SlowMo : public engine::Component {
 public:
  float SlowMoTimeScale = 0.5f;
  float LastTimeScale = 1;
  bool Entered = false;

  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void OnTriggerExit2D(engine::Collider2D& other) override;
  engine::Status Validate() const override;
};
