#pragma once
// An ink pickup, named "MaterialPickup" followed by its index in the level: touching it adds its
// award to the score now and to the level's ink from the next attempt on, and records it collected.
#include <optional>
#include <string_view>

#include "engine/core/Component.h"

class GameManager;

namespace engine {
class Animator;
}

class MaterialPickup : public engine::Component {
 public:
  static constexpr std::string_view kNamePrefix = "MaterialPickup";

  engine::Ref<GameManager> _gm;
  engine::Ref<engine::Animator> _anim;
  bool PickedUp = false;
  int MaterialAward = 0;
  int MaterialObjectIndex = -1;

  // The index that follows "MaterialPickup" in an object name; empty when there is none.
  static std::optional<int> IndexFromName(std::string_view name);

  void Start() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
  engine::Routine PickUp();
  engine::Status Validate() const override;
};
