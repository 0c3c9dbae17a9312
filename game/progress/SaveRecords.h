#pragma once
// The records the save files hold, with their members in stored order under their stored names.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace save {

enum class PlayerGender : std::int32_t { male = 0, female = 1 };

// "/PlayerData.pv": the profile.
struct PlayerData {
  std::string PlayerName;
  save::PlayerGender PlayerGender = save::PlayerGender::male;
  std::string PlayerColor;
  std::string AccessoriesColor;
  std::string ScooterColor;
  std::vector<bool> PlayerAccessories;  // one per accessory catalogue entry: worn
  bool operator==(const PlayerData&) const = default;
};

// One drawn line as stored.
struct Line {
  std::vector<engine::Vector2> LinePositions;  // world units, in drawing order
  std::int32_t Distance = 0;                   // drawing material the line consumed
  bool operator==(const Line&) const = default;
};

// One level's saved progress; "/LevelsData.pv" holds one per catalogue level. The stored record
// also has ColorsInfo, which is always written null and never read, so it has no field here.
struct LevelData {
  std::int32_t BestScore = 0;
  float BestTime = 0;  // 0: no time yet
  bool Completed = false;
  bool Unlocked = false;  // the video-ad unlock was granted
  std::int32_t ConfirmedPickups = 0;
  std::vector<Line> LevelLines;
  std::vector<bool> MaterialInfo;  // one per ink pickup: collected
  bool operator==(const LevelData&) const = default;
};

// "/AccessoriesData.pv".
struct AccessorySave {
  std::vector<bool> AccessoriesUnlockedData;
  std::vector<bool> AccessoriesCollectedData;
  bool operator==(const AccessorySave&) const = default;
};

}  // namespace save
