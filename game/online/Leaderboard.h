#pragma once
// The completion screen's leaderboard: the friends' results of the current level, fetched from the
// statistics server when the level loads, filled up with house players, and the player's own row.
// Built once per completion under the object tagged "LeaderboardItemsParent".
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "game/online/LeaderboardPlayer.h"

class GameManager;

class Leaderboard : public engine::Component {
 public:
  engine::Ref<GameManager> _gm;
  // Rows of the current level: emptied at every level load, filled by the friends' answer and the
  // house players, completed by the player's row when the board is built.
  std::vector<LeaderboardPlayer> AllPlayers;
  engine::Ref<engine::GameObject> ItemsParent;
  engine::Prefab ItemPrefab;
  // The rows of the last board built, in the order shown (the run report reads them).
  std::vector<LeaderboardPlayer> BuiltRows;

  void Awake() override;

  // Timed routine, started on the level's controller: asks the statistics server for the friends'
  // results on the zero-based level `level` and appends them, then the house players.
  engine::Routine GetOtherPlayers(int level);
  // Appends the answer's friends and the house players that fill the board; the answer is the
  // response body, empty when the request failed.
  void HandleFriendsAnswer(const std::string& body);

  // The player's own row (name, the level's stored bests, portrait).
  void AddLocalPlayer();
  Portrait GetLocalPlayerAvatar() const;
  Portrait GetFriendAvatar(const std::string& id) const;
  // `amount` house players of the current level, 8 when amount is 0; never one twice.
  void AddVelmoraPlayers(int amount);
  // Completes, sorts and shows the rows; once per completion, after the level's bests were updated.
  void CreateLeaderboard();

  // Same seed, same house players (headless runs and tests).
  void SeedHousePicks(std::uint32_t seed) { random_.seed(seed); }

 private:
  void FillRow(engine::GameObject& row, const LeaderboardPlayer& player);
  void DrawLocalPlayer(engine::GameObject& row);
  std::mt19937 random_;
};
