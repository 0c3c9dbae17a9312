#pragma once
// An arrow at the screen edge pointing at the closed chest while the chest is off screen.
#include "engine/core/Component.h"

class GameManager;

namespace engine {
class SpriteRenderer;
}

class TargetArrow : public engine::Component {
 public:
  engine::Ref<engine::SpriteRenderer> Arrow;  // points towards -x when unturned; defaults to the own picture
  engine::Ref<engine::GameObject> Target;     // the chest, found at start
  engine::Ref<GameManager> _gm;

  void Start() override;
  void Update() override;
};
