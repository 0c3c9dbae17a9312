#pragma once
// Keeps one rider part from colliding with the listed colliders (its neighbours and the scooter), and
// tells the rider controller while the rider's body touches something outside the rider.
#include <vector>

#include "engine/core/Component.h"

class GameManager;

namespace engine {
class Collider2D;
}

class IgnoreCollision : public engine::Component {
 public:
  engine::Ref<GameManager> _gm;
  engine::Ref<engine::Collider2D> OriginCollider;  // defaults to this object's collider
  std::vector<engine::Ref<engine::Collider2D>> CollidersToIgnore;
  bool Ragdoll = false;

  void Start() override;
  void OnCollisionEnter2D(const engine::Collision2D& c) override;
  void OnCollisionStay2D(const engine::Collision2D& c) override;
  void OnCollisionExit2D(const engine::Collision2D& c) override;

 private:
  void SetBodyColliding(const engine::Collision2D& c, bool touching);
};
