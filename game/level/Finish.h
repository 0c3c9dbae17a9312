#pragma once
// The finish trigger beside the treasure chest: the first touch of a rider part opens the chest,
// sets the phase "completed", slows the game down and, half a second later, closes the run.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Prefab.h"

class GameManager;

namespace engine {
class Animator;
}

class Finish : public engine::Component {
 public:
  static constexpr float kCloseDelay = 0.5f;      // game seconds from the touch to GameOver
  static constexpr float kSlowestTimeScale = 0.2f;
  static constexpr float kSlowDownStep = 0.01f;   // per frame
  static constexpr float kParticlesLifetime = 5;

  engine::Ref<GameManager> _gm;
  engine::Ref<engine::GameObject> FinishObject;
  engine::Prefab FinishParticles;
  engine::Ref<engine::Animator> anim;  // the chest's; defaults to the finish root's
  bool Triggered = false;
  engine::Prefab TheEndingParticles;
  std::vector<engine::Vector2> TheEndingParticlesPos;

  void Start() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;

  void Finished();
  // The hub's opened-chest picture matching the closed one ("ChestClosed_<k>" -> entry k - 1).
  std::string GetChestOpenedSprite() const;

 private:
  engine::Routine CloseRun();
  engine::Routine SlowDown();
};
