#include "game/core/CharacterCreator.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/SceneChange.h"
#include "game/core/SceneNames.h"
#include "game/progress/PlayerManager.h"
#include "game/progress/StoredKeys.h"

using namespace engine;

void CharacterCreator::Start() {
  bool created = false;
  GameManager* gm = GameManager::FindOrCreate(GameManagerPrefab, &created);
  if (gm && gm->DrawingCanvas) gm->DrawingCanvas->SetActive(false);
  if (PlayButton)
    if (Button* b = PlayButton->GetComponent<Button>()) b->onClick.AddListener([this] { Finish(); });
}

void CharacterCreator::Finish() {
  if (GameManager::gm && GameManager::gm->_som) GameManager::gm->_som->PlaySfx("UISFX");
  PlayerPrefs::SetInt(StoredKeys::kCharacterCreated, 1);
  if (GameManager::gm) GameManager::gm->CurrentLevel = 0;
  // Started on the hub's profile owner, not on this scene: the scene change must not cut it off.
  if (GameManager::gm && GameManager::gm->_pm) {
    PlayerManager& pm = *GameManager::gm->_pm;
    pm.StartRoutine(pm.PostPlayerInfo());
  }
  SceneChange::Load(scenes::kFirstLevel);
}

ENGINE_REGISTER_COMPONENT(CharacterCreator, [](FieldTable<CharacterCreator>& t) {
  t.Field("GameManagerPrefab", &CharacterCreator::GameManagerPrefab, kRequired).Field("PlayButton", &CharacterCreator::PlayButton);
});
