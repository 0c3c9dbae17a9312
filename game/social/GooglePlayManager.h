#pragma once
// Game services (achievements, leaderboards) through the platform's game-services service.
#include <string>

#include "engine/core/Component.h"

class GooglePlayManager : public engine::Component {
 public:
  void Login();
  bool IsSignedIn() const;
  void ReportProgress(const std::string& achievement, double progress);
};

// Identifiers of the game-services achievements and leaderboards.
namespace GPGSIds {
inline constexpr const char* achievement_rookie = "achievement_rookie";
inline constexpr const char* achievement_skilled = "achievement_skilled";
inline constexpr const char* achievement_advanced = "achievement_advanced";
inline constexpr const char* achievement_expert = "achievement_expert";
inline constexpr const char* achievement_welcome = "achievement_welcome";
}  // namespace GPGSIds
