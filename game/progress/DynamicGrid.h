#pragma once
// Sizes the cells of a grid list to its visible area (`cols` x `rows` cells show at once), grows the
// content to hold every child, and, while the list's screen plays its opening animation, scrolls it
// so that the entry that matters is in view: the current level ("levels") or the local player's row
// ("leaderboard").
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class GameManager;

namespace engine {
class GridLayoutGroup;
class RectTransform;
}  // namespace engine

class DynamicGrid : public engine::Component {
 public:
  float cols = 1;
  float rows = 1;
  int spacecol = 0;
  int spacerow = 0;
  bool ChangeSize = true;
  bool Vertical = true;
  std::string Center;
  bool SetupDone = false;

  // Offsets (top-right, bottom-left) of a list of `count` levels with cells `cellHeight` high that
  // show `currentLevel`'s row.
  struct Offsets {
    engine::Vector2 max, min;
  };
  static Offsets LevelsOffsets(int count, int currentLevel, float cols, float rows, float cellHeight);
  // Offsets of a leaderboard of `count` rows whose local player is row `localRow` (0 when none).
  static Offsets LeaderboardOffsets(int count, int localRow, float rows, float cellHeight);

  void Start() override;
  void OnEnable() override;
  engine::Status Validate() const override;

 private:
  engine::Routine SetUpCells();
  engine::Routine CenterLevels();
  engine::Routine CenterLeaderboard();
  engine::Routine ApplyWhileOpening(Offsets offsets, std::string animatorHolder, std::string state);
  void StartCentring();

  engine::Ref<engine::RectTransform> rect_;
  engine::Ref<engine::GridLayoutGroup> grid_;
  engine::Ref<GameManager> _gm;
};
