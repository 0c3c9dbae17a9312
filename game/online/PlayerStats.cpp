// The player's statistics writes: player info and level results, posted to the statistics server.
#include <chrono>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "game/core/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/online/StatsEndpoints.h"
#include "game/online/StatsForms.h"
#include "game/progress/PlayerManager.h"
#include "game/progress/PlayerName.h"
#include "game/progress/StoredKeys.h"
#include "protocol/RequestHash.h"

using namespace engine;

namespace {

// The write hash, or empty (logged) when the write salt is not set: the server would refuse it.
std::string WriteHash(const StatsEndpoints& endpoints, const std::string& velmoraId) {
  if (endpoints.writeSalt.empty()) {
    log::Warning("setting \"stats.writeSalt\" is empty: the statistics write is not sent");
    return "";
  }
  return stats::RequestHash(velmoraId, endpoints.writeSalt);
}

}  // namespace

Routine PlayerManager::PostPlayerInfo() {
  StatsEndpoints endpoints = StatsEndpoints::Current();
  std::string velmoraId = PlayerPrefs::GetString(StoredKeys::kVelmoraID);
  std::string hash = WriteHash(endpoints, velmoraId);
  if (hash.empty()) co_return;
  bool registering = PlayerPrefs::GetInt(StoredKeys::kRegistered) == 0;
  RegistrationFields registration;
  if (registering) registration = RegistrationAt(std::chrono::system_clock::now(), Application::platform());
  // Cleaned again here: a profile saved by an older version may hold any text.
  PlayerInfoFields player{FacebookId, CleanPlayerName(PlayerName), FacebookName, FacebookEmail, FacebookGender, velmoraId};
  HttpRequestPtr request = SendStatsForm(endpoints.writeUrl, PlayerInfoForm(player, registration, hash));
  if (!request) co_return;
  HttpRequest* pending = request.get();
  co_await WaitUntil{[pending] { return pending->IsDone(); }};
  // Registered only once the server took it, so a failed registration is sent again next time.
  if (!request->Succeeded())
    log::Info("player info not stored by the statistics server (" + std::string(HttpStatusName(request->Status())) + ")");
  else if (registering) PlayerPrefs::SetInt(StoredKeys::kRegistered, 1);
}

Routine PlayerManager::PostLevelInfo(int level) {
  GameManager* gm = GameManager::gm.get();
  LevelManager* lm = gm ? gm->_lm.get() : nullptr;
  if (!lm) {
    log::Warning("no level controller: the result of level " + std::to_string(level) + " is not posted");
    co_return;
  }
  int score = lm->Score;
  float seconds = Time::time() - lm->StartTime;
  StatsEndpoints endpoints = StatsEndpoints::Current();
  std::string velmoraId = PlayerPrefs::GetString(StoredKeys::kVelmoraID);
  std::string hash = WriteHash(endpoints, velmoraId);
  if (hash.empty()) co_return;
  HttpRequestPtr request =
      SendStatsForm(endpoints.writeUrl, LevelInfoForm(score, seconds, FacebookId, velmoraId, level, hash));
  if (!request) co_return;
  HttpRequest* pending = request.get();
  co_await WaitUntil{[pending] { return pending->IsDone(); }};
  if (!request->Succeeded())
    log::Info("level result not stored by the statistics server (" + std::string(HttpStatusName(request->Status())) + ")");
}
