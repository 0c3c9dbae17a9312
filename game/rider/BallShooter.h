#pragma once
// A launcher that fires spiked balls along its right-pointing direction, one every period, once the
// run has started (or when the last level's script starts it).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Prefab.h"

class BallShooter : public engine::Component {
 public:
  // Launch impulse before ForceMultiplier.
  static constexpr float kLaunchImpulse = 10000;

  std::vector<engine::Prefab> BallPrefabs;
  int BallNr = 0;
  bool ShootAtStart = false;
  float StartDelay = 0;
  float ShootBallEvery_Seconds = 1;
  float Torque = 0;
  float ForceMultiplier = 1;
  engine::Color BallColor{0, 0, 0, 255};  // alpha above 1 counts as opaque
  engine::Vector2 SpawnPoint{2.7f, -0.15f};  // launch point in the shooter's own coordinates
  bool DidShoot = false;

  // The firing routine: waits StartDelay (and a period unless ShootAtStart) before the first ball,
  // then fires one ball every ShootBallEvery_Seconds.
  engine::Routine Shoot();
  // Runs Shoot() as this shooter's own routine, so it stops with the shooter.
  void StartShooting();
  // Fires one ball now; returns it (nullptr when the template is missing).
  engine::GameObject* FireBall();

  engine::Status Validate() const override;
};
