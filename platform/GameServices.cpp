/*
 * Keeps the sign-in state, the best result for each achievement and leaderboard, and the window
 * that lists them. SignIn only queues its answer; BeginFrame runs the queue, and the signed-in
 * state changes there. Reports made while signed in update the maps and append a line to the
 * record file. The constructor reads that file back, so the bests carry over from one run to the
 * next.
 */
#include "platform/GameServices.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "platform/OverlayScreen.h"

namespace platform {

GameServices& GameServices::Install(engine::Engine& engine) {
  if (GameServices* existing = engine.GetModule<GameServices>()) return *existing;
  auto services = std::make_unique<GameServices>(engine);
  // The reference is taken before the move, which leaves the pointer empty.
  GameServices& ref = *services;
  engine.AddModule(std::move(services));
  return ref;
}

GameServices::GameServices(engine::Engine& engine) : engine_(engine) { ReadRecords(); }
GameServices::~GameServices() = default;

std::string GameServices::RecordPath() const {
  const std::string& dir = engine_.options().dataDir;
  // With no data folder the path is empty, which Record and ReadRecords both take to mean that
  // nothing is stored.
  return dir.empty() ? "" : dir + "/" + kRecordFile;
}

void GameServices::SignIn(std::function<void(bool)> done) {
  std::string answer = engine_.settings().GetString("platform.services.signIn", "succeed");
  if (answer == "pending") {
    // The callback is dropped here, and the pending flag stays set until SignOut or the answer to
    // a later sign-in clears it.
    signInPending_ = true;
    return;
  }
  if (answer != "succeed" && answer != "fail")
    engine::log::Warning("setting platform.services.signIn \"" + answer + "\" is not succeed, fail or pending: sign-in fails");
  bool ok = answer == "succeed";
  signInPending_ = true;
  // Queued rather than called, so the caller's code after SignIn runs before the callback does.
  answers_.push_back([this, ok, done = std::move(done)] {
    signInPending_ = false;
    signedIn_ = ok;
    if (done) done(ok);
  });
}

void GameServices::SignOut() {
  signedIn_ = false;
  signInPending_ = false;
  // Discards answers still in the queue, so a sign-in given up before its frame neither signs in
  // later nor runs its callback.
  answers_.clear();
}

void GameServices::BeginFrame() {
  // The queue is emptied into a local list first because a callback may call SignIn again. That
  // adds to answers_, which must not change while it is being looped over, and the new answer
  // waits for the next frame.
  std::vector<std::function<void()>> answers = std::move(answers_);
  answers_.clear();
  for (auto& answer : answers) answer();
}

void GameServices::ReportProgress(const std::string& achievement, double percent, const std::function<void(bool)>& done) {
  if (signedIn_) {
    double& best = achievements_[achievement];
    if (percent > best) best = percent;
    // The file gets each report, not just the best: 40 and then 30 percent make two lines, while
    // the map stays at 40.
    Record(nlohmann::json{{"achievement", achievement}, {"percent", percent}}.dump());
  }
  if (done) done(signedIn_);
}

void GameServices::ReportScore(std::int64_t score, const std::string& leaderboard, const std::function<void(bool)>& done) {
  if (signedIn_) {
    // A first score is stored as it is, even a negative one; starting from 0 would hide it.
    auto [it, added] = leaderboards_.emplace(leaderboard, score);
    if (!added && score > it->second) it->second = score;
    Record(nlohmann::json{{"leaderboard", leaderboard}, {"score", score}}.dump());
  }
  if (done) done(signedIn_);
}

void GameServices::Record(const std::string& line) {
  std::string path = RecordPath();
  if (path.empty()) return;
  std::ofstream out(path, std::ios::app);
  out << line << '\n';
  if (!out) engine::log::Warning("cannot record a game-services report in " + path);
}

void GameServices::ReadRecords() {
  std::string path = RecordPath();
  if (path.empty() || !engine::files::Exists(path)) return;
  std::ifstream in(path);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // With exceptions turned off, a broken line gives a value that is not an object, so it ends in
    // the warning below and reading goes on.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.contains("achievement") && j["achievement"].is_string() && j.contains("percent") &&
        j["percent"].is_number()) {
      double& best = achievements_[j["achievement"].get<std::string>()];
      // Taking the maximum rebuilds the same best as the live reports did, whatever the order of
      // the lines.
      best = std::max(best, j["percent"].get<double>());
    } else if (j.is_object() && j.contains("leaderboard") && j["leaderboard"].is_string() && j.contains("score") &&
               j["score"].is_number_integer()) {
      auto [it, added] = leaderboards_.emplace(j["leaderboard"].get<std::string>(), j["score"].get<std::int64_t>());
      if (!added) it->second = std::max(it->second, j["score"].get<std::int64_t>());
    } else {
      engine::log::Warning(path + ":" + std::to_string(number) + ": not a game-services record, skipped");
    }
  }
}

void GameServices::ShowAchievementsUI() {
  window_ = std::make_unique<OverlayScreen>(kOverlayName, "Achievements", "Close", "CLOSE", [this] { CloseUI(); });
  std::string body;
  // The cast cuts off the fraction, so 99.9 shows as 99 % and "unlocked" appears only from 100.
  for (auto& [id, percent] : achievements_)
    body += id + (percent >= 100 ? "  unlocked" : "  " + std::to_string(static_cast<int>(percent)) + " %") + "\n";
  // Being signed out hides the list even when the maps hold results read from the file.
  window_->SetBody(!signedIn_ ? "Not signed in" : body.empty() ? "No achievements yet" : body);
}

void GameServices::ShowLeaderboardUI() {
  window_ = std::make_unique<OverlayScreen>(kOverlayName, "Leaderboards", "Close", "CLOSE", [this] { CloseUI(); });
  std::string body;
  for (auto& [id, score] : leaderboards_) body += id + "  " + std::to_string(score) + "\n";
  window_->SetBody(!signedIn_ ? "Not signed in" : body.empty() ? "No scores yet" : body);
}

void GameServices::CloseUI() { window_.reset(); }

}  // namespace platform
