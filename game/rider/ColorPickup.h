#pragma once
// A colour pickup: touching it unlocks a catalogue colour in the shop for good and counts towards
// the level's stars.
#include <string>

#include "engine/core/Component.h"

class GameManager;

namespace engine {
class Animator;
}

class ColorPickup : public engine::Component {
 public:
  engine::Ref<GameManager> _gm;
  engine::Ref<engine::Animator> _anim;
  bool PickedUp = false;
  std::string ColorToUnlock;  // a colour name of the colour catalogue

  void Start() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
  engine::Routine PickUp();
  engine::Status Validate() const override;
};
