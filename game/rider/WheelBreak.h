#pragma once
// The sensor beside a wheel ("BackWheelJointCollider" next to "BackWheel"): the wheel comes off when
// its joint is pulled too far apart or when the sensor touches the ground or a drawn line.
#include "engine/core/Component.h"
#include "game/rider/JointSlot.h"

class GameManager;

class WheelBreak : public engine::Component {
 public:
  engine::Ref<GameManager> _gm;
  JointSlot Joint;  // the wheel's joint (on the scooter body, which carries both wheel joints)
  float BreakDist = 0.5f;
  bool Broke = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
  engine::Status Validate() const override;

  float Gap() const;
  void Break();
};
