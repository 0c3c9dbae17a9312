#pragma once
// Spikes: a rider or ragdoll part touching them bleeds and, unless the spikes move, is stopped and
// then pinned in place with its colliders removed.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Prefab.h"

class GameManager;

class Spikes : public engine::Component {
 public:
  // A part this slow or slower is pinned; a faster one is stopped first.
  static constexpr float kHoldSpeed = 10;
  static constexpr float kSfxCooldown = 0.1f;
  static constexpr float kBloodLifetime = 5;

  engine::Ref<GameManager> _gm;
  engine::Prefab BloodParticles;
  bool MovingSpikes = false;
  bool CantPlaySfx = false;

  void Start() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void OnTriggerStay2D(engine::Collider2D& other) override;

  void SpawnBloodParticles(engine::GameObject& other, engine::Vector2 spawnPos);
  engine::Routine ResetSFX(float time);

 private:
  void Impale(engine::Collider2D& other);
};
