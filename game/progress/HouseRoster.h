#pragma once
// The house roster (content/catalog/roster.json): the same eight house players on every level,
// each with a score and a time per level, filling the completion screen's leaderboard when too few
// friends' results are there. Player k's portrait is the hub's Avatars[k].
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

inline constexpr char kHouseRosterFile[] = "catalog/roster.json";
inline constexpr size_t kHousePlayerCount = 8;
inline constexpr size_t kRosterLevelCount = 30;

// One house player's result on one level.
struct VelmoraPlayer {
  std::string Name;  // a first name; the leaderboard shows it after "Velmora "
  std::int32_t HighScore = 0;
  float BestTime = 0;  // seconds
};

// The roster of one level: kHousePlayerCount players, in the same order on every level.
struct VelmoraPlayersInfo {
  std::vector<VelmoraPlayer> AllLevelPlayers;
};

// The file holds "Players" (the first names, in order) and "Levels" (per level index, one
// [score, time] pair per player). Checked: exactly kHousePlayerCount distinct, non-empty names,
// kRosterLevelCount levels of kHousePlayerCount results each, no negative score or time.
// The result is indexed by level index.
engine::Result<std::vector<VelmoraPlayersInfo>> ParseHouseRoster(std::string_view json, const std::string& fileName);
// relativePath is inside the content folder.
engine::Result<std::vector<VelmoraPlayersInfo>> LoadHouseRoster(std::string_view relativePath = kHouseRosterFile);
