#pragma once
// One row of the completion screen's leaderboard.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Sprite;
}

// A portrait: a content picture (the house players') or a downloaded one (friends', the player's);
// none when both are empty.
struct Portrait {
  std::string path;
  std::shared_ptr<engine::Sprite> picture;
  explicit operator bool() const { return !path.empty() || picture != nullptr; }
};

struct LeaderboardPlayer {
  std::string Name;
  std::int64_t HighScore = 0;
  float BestTime = 0;  // seconds
  Portrait Avatar;
  bool LocalPlayer = false;
};
