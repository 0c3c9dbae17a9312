#include "game/level/LevelManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"
#include "game/core/SceneNames.h"
#include "game/drawing/Drawing.h"
#include "game/online/Leaderboard.h"
#include "game/progress/LevelsManager.h"

using namespace engine;

void LevelManager::Awake() {
  bool created = false;
  GameManager* gm = GameManager::FindOrCreate(GameManagerPrefab, &created);
  if (!gm) {
    log::Error("level \"" + Engine::Get().activeScene().name() + "\" has no hub");
    return;
  }
  _gm = gm;
  if (created)
    if (auto n = scenes::LevelNumber(Engine::Get().activeScene().name())) gm->CurrentLevel = *n - 1;
  gm->LevelState = "loaded";
  if (GameObject* d = Engine::Get().FindWithTag("Drawing")) Drawing = d->GetComponent<::Drawing>();
  if (gm->CompletedCanvas) DropHolder = gm->CompletedCanvas->Find("LeftSide/AccessoriesDrop/Drop");
  gm->_lm = this;
  _lms = gm->_lms;
  if (!FinalLevel && gm->_lb) {
    gm->_lb->AllPlayers.clear();
    StartRoutine(gm->_lb->GetOtherPlayers(gm->CurrentLevel));
  }
  RestorePickups();
  StartRoutine(SetUp());
}

Routine LevelManager::SetUp() {
  co_await EndOfFrame{};
  LoadLevelSettings();
  if (_gm && _gm->_lui) {
    _gm->_lui->Draw();
    _gm->_lui->RefreshMaterialAmount();
  }
  if (Drawing) Drawing->RefreshButtonVisual();
  setUpDone = true;
}

void LevelManager::LoadLevelSettings() {
  if (!_gm || !_lms) return;
  int index = _gm->CurrentLevel;
  if (index < 0 || index >= static_cast<int>(_lms->AllLevels.size())) {
    log::Warning("level index " + std::to_string(index) + " is not in the level catalogue");
    return;
  }
  const Level& level = _lms->AllLevels[index];
  MaterialAmount += level.DefaultMaterial;
  if (Drawing) Drawing->DistanceLimit = MaterialAmount;
  Scooter = level.Scooter;
  Star1Threshold = level.Star1Threshold;
  Star2Threshold = level.Star2Threshold;
  Star3Threshold = level.Star3Threshold;
  Boost = level.Boost;
  RestoreLines();
  SpawnPlayer();
}

void LevelManager::RestoreLines() {
  if (!Drawing || !_lms) return;
  ::Drawing& d = *Drawing;
  // A copy: RefreshLine appends to LevelLines, which SaveLevels may copy into the record.
  std::vector<save::Line> stored = _lms->AllLevels[_gm->CurrentLevel].LevelLines;
  for (const save::Line& line : stored) {
    d.pointsList.clear();
    for (Vector2 p : line.LinePositions) {
      d.pointsList.push_back(p);
      if (d.line) {
        d.line->SetPositionCount(static_cast<int>(d.pointsList.size()));
        d.line->SetPosition(d.line->positionCount() - 1, Vector3(p.x, p.y, 0));
      }
    }
    d.TotalDistance += line.Distance;
    if (d.CurrentLine) d.CurrentLine->name += std::to_string(d.TotalDistance - d.LastDistance);
    d.LastDistance = d.TotalDistance;
    d.activeList.push_back(d.CurrentLine);
    d.DestroyInactive();
    d.AddCollider();
    d.RefreshLine();
  }
}

ENGINE_REGISTER_COMPONENT(LevelManager, [](FieldTable<LevelManager>& t) {
  t.Field("FinalLevel", &LevelManager::FinalLevel)
      .Field("GameManagerPrefab", &LevelManager::GameManagerPrefab, kRequired)
      .Field("PlayerPrefab", &LevelManager::PlayerPrefab)
      .Field("DropPrefab", &LevelManager::DropPrefab);
});
