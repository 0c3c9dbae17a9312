#pragma once
// The completion screen's leaderboard. The level asks it for the other players' results when it
// starts; the statistics protocol and the view are filled in by the online work.
#include <vector>

#include "engine/core/Component.h"

struct LeaderboardPlayer {
  std::string Name;
  int Score = 0;
  float Time = 0;
  bool LocalPlayer = false;
};

class Leaderboard : public engine::Component {
 public:
  std::vector<LeaderboardPlayer> AllPlayers;
  int requestedLevel = -1;
  void GetOtherPlayers(int level) { requestedLevel = level; }
  // Completes, sorts and shows the completed screen's rows, once per completion after the bests
  // were updated. The view comes with the online work; until then it shows nothing.
  void CreateLeaderboard() {}
};
