#pragma once
// The character creator, the first screen of a new player: a name, a gender, a body colour and a
// scooter colour from the default lists, an optional social-network login, then Play, which saves
// the profile, registers the player with the statistics server and opens the first level.
// The component sits on the creator's canvas; its "Preview" child holds the three preview images.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Routine.h"

class GameManager;
class PlayerManager;
class SoundManager;

namespace engine {
class Image;
class InputField;
}  // namespace engine

class CharacterCreator : public engine::Component {
 public:
  engine::Prefab GameManagerPrefab;
  engine::Prefab ColorPrefab;

  engine::Ref<GameManager> _gm;
  engine::Ref<PlayerManager> _pm;
  engine::Ref<SoundManager> _sm;
  engine::Ref<engine::InputField> NameInputField;
  engine::Ref<engine::Image> ManGender, WomanGender;
  engine::Ref<engine::GameObject> CharacterColorsParent, ScooterColorsParent;
  engine::Ref<engine::Image> HeadPreview, CharacterPreview, ScooterPreview;
  engine::Ref<engine::GameObject> FacebookButton;  // the "Facebook" connect button

  void ConfirmName();
  void SelectManGender();
  void SelectWomanGender();
  // type 1: body colour, type 2: scooter (and accessory) colour; any other type does nothing.
  void SelectColor(const std::string& colorName, int type);
  void ConnectToFacebook();
  void Play();

  void Start() override;

 private:
  void BuildColorList(engine::GameObject& parent, const std::vector<std::string>& names, int type);
  void ShowGender();
  void ShowHead();
  engine::Routine WaitForFacebook();
  engine::RoutineHandle waitForFacebookCo_;  // one login wait at a time
  int answersBefore_ = 0;                     // login answers seen when the wait began
  bool finished_ = false;                    // Play acts once
};
