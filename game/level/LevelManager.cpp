/*
 * Brings a level scene up in two stages. Awake finds or creates the hub, registers this level with
 * it and restores collected pickups; SetUp then waits for the end of the frame, applies the
 * catalogue record, redraws the stored strokes, spawns the rider and refreshes the screen. Both
 * stages add to the same ink, which the hub's LevelUI is told to follow in between.
 */
#include "game/level/LevelManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"
#include "game/core/SceneNames.h"
#include "game/drawing/Drawing.h"
#include "game/online/Leaderboard.h"
#include "game/progress/LevelsManager.h"

using namespace engine;

namespace {
// The accessory drop's icon, shared by every level; a scene names another in DropPrefab to differ.
constexpr const char* kDropIconPrefab = "prefabs/DropIcon.json";
}  // namespace

// Without a hub it stops at once: SetUp is not started and setUpDone stays false.
void LevelManager::Awake() {
  bool created = false;
  GameManager* gm = GameManager::FindOrCreate(GameManagerPrefab, &created);
  if (!gm) {
    log::Error("level \"" + Engine::Get().activeScene().name() + "\" has no hub");
    return;
  }
  _gm = gm;
  // An existing hub already knows its level. A newly created one takes it from the scene name:
  // level number 3 becomes index 2. This must precede the leaderboard request and RestorePickups,
  // which rely on CurrentLevel.
  if (created)
    if (auto n = scenes::LevelNumber(Engine::Get().activeScene().name())) gm->CurrentLevel = *n - 1;
  gm->LevelState = "loaded";
  if (GameObject* d = Engine::Get().FindWithTag("Drawing")) Drawing = d->GetComponent<::Drawing>();
  if (gm->CompletedCanvas) DropHolder = gm->CompletedCanvas->Find("LeftSide/AccessoriesDrop/Drop");
  if (!DropPrefab.valid()) {
    if (auto icon = Prefab::Load(kDropIconPrefab)) DropPrefab = icon.value();
    else log::Warning("the accessory drop has no icon: " + icon.error());
  }
  gm->_lm = this;
  _lms = gm->_lms;
  if (gm->_lui) gm->_lui->FollowInk(ink);
  if (!FinalLevel && gm->_lb) {
    // Cleared before the request so that players listed for the previous level do not remain.
    gm->_lb->AllPlayers.clear();
    StartRoutine(gm->_lb->GetOtherPlayers(gm->CurrentLevel));
  }
  RestorePickups();
  StartRoutine(SetUp());
}

Routine LevelManager::SetUp() {
  // Lets the scene's other objects start before strokes are restored and the rider is spawned.
  co_await EndOfFrame{};
  LoadLevelSettings();
  if (_gm && _gm->_lui) {
    _gm->_lui->Draw();
    _gm->_lui->RefreshMaterialAmount();
  }
  if (Drawing) Drawing->RefreshButtonVisual();
  setUpDone = true;
}

// An index outside the catalogue leaves the level without its own ink, strokes or rider, yet SetUp
// still carries on and sets setUpDone.
void LevelManager::LoadLevelSettings() {
  if (!_gm || !_lms) return;
  int index = _gm->CurrentLevel;
  if (index < 0 || index >= static_cast<int>(_lms->AllLevels.size())) {
    log::Warning("level index " + std::to_string(index) + " is not in the level catalogue");
    return;
  }
  const Level& level = _lms->AllLevels[index];
  // Added, not assigned: RestorePickups has already put in the ink of pickups collected earlier.
  ink.Add(level.DefaultMaterial);
  Scooter = level.Scooter;
  Star1Threshold = level.Star1Threshold;
  Star2Threshold = level.Star2Threshold;
  Star3Threshold = level.Star3Threshold;
  Boost = level.Boost;
  RestoreLines();
  SpawnPlayer();
}

// Relies on LoadLevelSettings having checked _gm and the index range.
void LevelManager::RestoreLines() {
  if (!Drawing || !_lms) return;
  // A copy: each restored stroke appends to LevelLines, which SaveLevels may copy into the record.
  std::vector<save::Line> stored = _lms->AllLevels[_gm->CurrentLevel].LevelLines;
  for (const save::Line& line : stored) Drawing->RestoreStroke(line.LinePositions, line.Distance);
}

ENGINE_REGISTER_COMPONENT(LevelManager, [](FieldTable<LevelManager>& t) {
  t.Field("FinalLevel", &LevelManager::FinalLevel)
      .Field("GameManagerPrefab", &LevelManager::GameManagerPrefab, kRequired)
      .Field("PlayerPrefab", &LevelManager::PlayerPrefab)
      .Field("DropPrefab", &LevelManager::DropPrefab);
});
