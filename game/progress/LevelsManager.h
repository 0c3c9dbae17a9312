#pragma once
// The level catalogue with the player's progress merged in, and the level file that stores it.
#include <vector>

#include "engine/core/Component.h"
#include "game/progress/Level.h"

class LevelsManager : public engine::Component {
 public:
  std::vector<Level> AllLevels;
  bool TransferToLevel = false;

  void Awake() override;
  // Merges "/LevelsData.pv" into AllLevels.
  void LoadLevels();
  // Writes every level's saved fields; the current level's lines are taken from the level being played.
  void SaveLevels();
  // Levels saved so far (tests and benchmarks read it).
  int saveCount = 0;
  // Fills one entry of the level list (found by index when `level` is empty). The list comes with
  // the level-list work; until then there is no entry to fill.
  void SetUpLevel(bool FirstTime, engine::Ref<engine::GameObject> level, int levelIndex, bool adLoaded) {
    (void)FirstTime, (void)level, (void)levelIndex, (void)adLoaded;
  }
};
