#pragma once
// Sign-in to and out of the game-services platform, which keeps the achievements and leaderboards;
// the reports themselves come from the parts that see the events.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"

class GameManager;

class GooglePlayManager : public engine::Component {
 public:
  engine::Ref<GameManager> _gm;
  int SignInAnswers = 0;  // sign-in answers so far, success or failure: a wait for a sign-in ends on any

  void Start() override;
  // Signs in automatically when stored "GoogleAutoLogin" is 1.
  void Initialize();
  // Asks the platform to sign in unless signed in already (or asking).
  void Login();
  // Stores "GoogleAutoLogin" 0, signs out and clears the hub's GoogleConnected.
  void LogOut();

  bool IsSignedIn() const;
  // Fire-and-forget reports; the outcome is not looked at.
  void ReportProgress(const std::string& achievement, double progress);
  void ReportScore(std::int64_t score, const std::string& leaderboard);
  void ShowAchievementsUI();
  void ShowLeaderboardUI();
};

// Identifiers of the game-services achievements and leaderboards.
namespace GPGSIds {
inline constexpr const char* achievement_welcome = "achievement_welcome";
inline constexpr const char* achievement_rookie = "achievement_rookie";
inline constexpr const char* achievement_skilled = "achievement_skilled";
inline constexpr const char* achievement_advanced = "achievement_advanced";
inline constexpr const char* achievement_expert = "achievement_expert";
inline constexpr const char* achievement_safety = "achievement_safety";
inline constexpr const char* achievement_fidget_spinner = "achievement_fidget_spinner";
inline constexpr const char* achievement_flashy = "achievement_flashy";
inline constexpr const char* achievement_hatman = "achievement_hatman";
inline constexpr const char* leaderboard_total_air_time = "leaderboard_total_air_time";
inline constexpr const char* leaderboard_total_score = "leaderboard_total_score";
}  // namespace GPGSIds
