#pragma once
// The player's profile: kept in memory, read once when the hub is made, written whole on change.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/progress/SaveRecords.h"

class PlayerManager : public engine::Component {
 public:
  std::string PlayerName;
  save::PlayerGender PlayerGender = save::PlayerGender::male;
  std::string PlayerColor = "red1";
  std::string AccessoriesColor = "blue1";
  std::string ScooterColor = "grey1";
  std::vector<bool> PlayerAccessories;

  void Awake() override;
  void Load();
  void Save();

  // Timed routine: posts a result of the 1-based level `level` to the statistics server. The
  // protocol comes with the online work; until then the post is only recorded.
  engine::Routine PostLevelInfo(int level) {
    postedLevels.push_back(level);
    co_return;
  }
  std::vector<int> postedLevels;  // levels posted so far (tests read it)

  // A new random identifier in the canonical 8-4-4-4-12 lower-case form.
  static std::string NewIdentifier();
};
