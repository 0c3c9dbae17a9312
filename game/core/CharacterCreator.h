#pragma once
// The character creator scene. For now it shows its title, the name input and a Play button that
// marks the character as created and goes to the first level; gender and colour choices come with
// the creator itself. The social network fills the name and gender in when a login completes here.
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"

class CharacterCreator : public engine::Component {
 public:
  engine::Prefab GameManagerPrefab;
  engine::Ref<engine::GameObject> PlayButton;
  engine::Ref<engine::GameObject> NameInputField;  // carries the name's InputField

  void Start() override;
  void Finish();
  // The profile's PlayerName := the name input's text.
  void ConfirmName();
  // The profile's PlayerGender := female.
  void SelectWomanGender();
};
