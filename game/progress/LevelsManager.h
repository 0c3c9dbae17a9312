#pragma once
// The level catalogue with the player's progress merged in, the level file that stores it, and the
// level list: one entry per level with its number, stars, best score and time and its lock, kept up
// to date as progress changes. It also runs the wait that opens a level after its video ad.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "game/progress/Level.h"
#include "game/social/Ads.h"

class GameManager;

class LevelsManager : public engine::Component {
 public:
  // Where the entries go, below the level menu's screen.
  static constexpr const char* kListPath = "Placeholder/LevelsList/Content";

  std::vector<Level> AllLevels;
  engine::Prefab LevelPrefab;  // one list entry
  bool TransferToLevel = false;
  engine::Ref<GameManager> _gm;

  void Awake() override;
  void Start() override;
  // Merges "/LevelsData.pv" into AllLevels.
  void LoadLevels();
  // Writes every level's saved fields; the current level's lines are taken from the level being played.
  void SaveLevels();
  // Levels saved so far (tests and benchmarks read it).
  int saveCount = 0;

  // Builds the list's entries, once per run.
  void SpawnLevels();
  bool levelsSpawned() const { return spawned_; }
  // Fills one entry (found by index when `level` is empty).
  void SetUpLevel(bool FirstTime, engine::Ref<engine::GameObject> level, int levelIndex, bool adLoaded);
  engine::GameObject* FindLevelTransformByIndex(int levelIndex) const;
  int StarsGotAmount(int LevelIndex) const;
  // Refreshes the entries of levels that have become reachable and are not finished yet.
  void RefreshUnlockedLevels();
  // Waits for the video shown before opening a level that needs one; whatever its outcome, the
  // level is then open (and saved), and opened at once when TransferToLevel is set.
  engine::Routine WaitTillWatchesAd(int levelIndex, AdTicket video);

  // The time format of the list and the finish screen: "mm:ss.hh", hundredths truncated.
  static std::string FormatTime(float seconds);

 private:
  engine::Routine SpawnAfterTwoFrames();
  bool spawned_ = false;
};
