#pragma once
// Achievements and leaderboards as the game sees them, with a local stand-in. Sign-in answers as
// setting platform.services.signIn says ("succeed", "fail", or "pending": no answer), one frame
// after it was asked, as the platform would. While signed in, achievement progress and leaderboard
// scores are recorded, one JSON object a line, in "game-services.jsonl" in the data folder; the
// platform's achievements and leaderboards screens are a full-screen window listing them.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineModule.h"

namespace engine {
class Engine;
}

namespace platform {

class OverlayScreen;

class GameServices : public engine::EngineModule {
 public:
  static constexpr const char* kRecordFile = "game-services.jsonl";
  static constexpr const char* kOverlayName = "GameServices";  // its button is "GameServices/Close"

  static GameServices& Install(engine::Engine& engine);
  explicit GameServices(engine::Engine& engine);
  ~GameServices() override;

  bool IsSignedIn() const { return signedIn_; }
  bool signInPending() const { return signInPending_; }
  // `done` runs once with the answer, from the frame loop; a pending sign-in never answers.
  void SignIn(std::function<void(bool signedIn)> done);
  void SignOut();
  // Fire-and-forget reports: recorded while signed in; `done` gets whether they were.
  void ReportProgress(const std::string& achievement, double percent, const std::function<void(bool ok)>& done);
  void ReportScore(std::int64_t score, const std::string& leaderboard, const std::function<void(bool ok)>& done);
  // Best progress per achievement and best score per leaderboard reported so far (kept in the file).
  const std::map<std::string, double>& achievements() const { return achievements_; }
  const std::map<std::string, std::int64_t>& leaderboards() const { return leaderboards_; }

  void ShowAchievementsUI();
  void ShowLeaderboardUI();
  void CloseUI();
  bool showingUI() const { return window_ != nullptr; }

  void BeginFrame() override;

 private:
  void Record(const std::string& line);
  void ReadRecords();
  std::string RecordPath() const;

  engine::Engine& engine_;
  bool signedIn_ = false;
  bool signInPending_ = false;
  std::vector<std::function<void()>> answers_;
  std::map<std::string, double> achievements_;
  std::map<std::string, std::int64_t> leaderboards_;
  std::unique_ptr<OverlayScreen> window_;
};

}  // namespace platform
