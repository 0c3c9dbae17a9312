#pragma once
// The character creator scene. For now it shows its title and a Play button that marks the character
// as created and goes to the first level; name, gender and colours come with the creator itself.
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"

class CharacterCreator : public engine::Component {
 public:
  engine::Prefab GameManagerPrefab;
  engine::Ref<engine::GameObject> PlayButton;

  void Start() override;
  void Finish();
};
