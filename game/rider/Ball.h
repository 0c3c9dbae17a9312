#pragma once
// A spiked ball: knocks off the first rider part it touches (once per ball) and goes away once it
// has left the level.
#include "engine/core/Component.h"

class GameManager;
class AreaBounds;

namespace engine {
class Rigidbody2D;
}

class Ball : public engine::Component {
 public:
  // The bounds check runs this often, and a ball outside is removed this long after.
  static constexpr float kBoundsCheckPeriod = 3;
  static constexpr float kOutsideLifetime = 2;

  engine::Ref<GameManager> _gm;
  engine::Ref<AreaBounds> _ab;
  engine::Ref<engine::Rigidbody2D> rb;
  bool AlreadyHit = false;
  bool ActivateOnPlay = false;  // frozen until the run starts

  void Awake() override;
  void Start() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void OnTriggerStay2D(engine::Collider2D& other) override;

  // Every kBoundsCheckPeriod seconds: once outside the bounds, the ball is destroyed 2 seconds later.
  engine::Routine CheckTheBounds();
  engine::Routine WaitForPlay();

 private:
  void HitRider(engine::Collider2D& other);
};
