#include "game/core/ManagerScene.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "game/core/GameManager.h"
#include "game/core/SceneChange.h"
#include "game/core/SceneNames.h"
#include "game/progress/StoredKeys.h"

using namespace engine;

void ManagerScene::Awake() {
  // The fixed quality settings, as far as a 2D renderer has them: the lowest quality level, a screen
  // that never sleeps, 60 frames per second (vsync is off in content/settings.json: the frame-rate
  // target paces frames).
  Application::SetQualityLevel(0);
  Application::SetScreenNeverSleeps(true);
  Application::SetTargetFrameRate(60);
}

void ManagerScene::Start() {
  if (PlayerPrefs::GetInt(StoredKeys::kFirstGoogleAutoLogin) == 0) {
    PlayerPrefs::SetInt(StoredKeys::kFirstGoogleAutoLogin, 1);
    PlayerPrefs::SetInt(StoredKeys::kGoogleAutoLogin, 1);
  }
  if (PlayerPrefs::GetInt(StoredKeys::kNewVersion) != StoredKeys::kCurrentDataVersion) {
    // Preferences replaced after damage hold defaults already, and their missing version says
    // nothing about the save files: those stay.
    if (!Engine::Get().prefs().recovered()) GameManager::ResetProgress();
    PlayerPrefs::SetInt(StoredKeys::kNewVersion, StoredKeys::kCurrentDataVersion);
  }
  StartRoutine(Route());
}

int ManagerScene::RouteTarget(int otherScenes, int* currentLevel) {
  if (PlayerPrefs::GetInt(StoredKeys::kCharacterCreated) == 0) return scenes::kCharacterCreator;
  int last = PlayerPrefs::GetInt(StoredKeys::kLastLevelOpened);
  if (last > 2) {
    last = std::min(last, LastLevelIndex());
    if (currentLevel) *currentLevel = last - otherScenes;
    return last;
  }
  return scenes::kFirstLevel;
}

int ManagerScene::LastLevelIndex() {
  SceneManager& sm = Engine::Get().scenes();
  for (int i = sm.sceneCountInBuildSettings() - 1; i > scenes::kFirstLevel; --i)
    if (scenes::LevelNumber(sm.NameOf(i))) return i;
  return scenes::kFirstLevel;
}

Routine ManagerScene::Route() {
  co_await EndOfFrame{};
  bool created = false;
  _gm = GameManager::FindOrCreate(GameManagerPrefab, &created);
  if (!_gm) co_return;
  if (created && _gm->DrawingCanvas) _gm->DrawingCanvas->SetActive(false);
  SceneChange::Load(RouteTarget(_gm->OtherScenes, &_gm->CurrentLevel));
}

ENGINE_REGISTER_COMPONENT(ManagerScene, [](FieldTable<ManagerScene>& t) {
  t.Field("GameManagerPrefab", &ManagerScene::GameManagerPrefab, kRequired);
});
