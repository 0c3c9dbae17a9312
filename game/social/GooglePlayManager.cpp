/*
 * Signs the player in to the platform's game services and forwards achievements, scores and their
 * screens. Start logs in by itself only if an earlier sign-in stored the auto-login flag. The
 * service module is fetched on every call, and without it each operation does nothing. Sign-in
 * answers arrive through a callback that updates the GameManager's connection flags.
 */
#include "game/social/GooglePlayManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/core/GameManager.h"
#include "game/progress/StoredKeys.h"
#include "platform/GameServices.h"

using namespace engine;

namespace {
platform::GameServices* Services() { return Engine::Get().GetModule<platform::GameServices>(); }
}  // namespace

void GooglePlayManager::Start() {
  _gm = GameManager::gm;
  Initialize();
}


void GooglePlayManager::Initialize() {
  if (!Services()) {
    log::Warning("no game-services platform in this build: nothing is signed in or reported");
    return;
  }
  if (PlayerPrefs::GetInt(StoredKeys::kGoogleAutoLogin) == 1) Login();
}

void GooglePlayManager::Login() {
  platform::GameServices* services = Services();
  // Nothing is sent while a sign-in is pending or already done, so repeated calls don't stack up
  // callbacks.
  if (!services || services->IsSignedIn() || services->signInPending()) return;
  Ref<GooglePlayManager> self = this;
  services->SignIn([self](bool signedIn) {
    if (!self) return;
    // Counts refusals as well as successes, and does so before the check for a GameManager.
    ++self->SignInAnswers;
    GameManager* gm = self->_gm ? self->_gm.get() : GameManager::gm.get();
    // A failed sign-in leaves the stored flag alone, so the next start still tries if it was set.
    if (signedIn) PlayerPrefs::SetInt(StoredKeys::kGoogleAutoLogin, 1);
    if (!gm) return;
    gm->GoogleConnected = signedIn;
    // The answer is a plain bool, so every unsuccessful sign-in is recorded as cancelled.
    gm->GoogleCanceled = !signedIn;
  });
}

void GooglePlayManager::LogOut() {
  // Stored even when there is no service, so the next start doesn't sign in by itself.
  PlayerPrefs::SetInt(StoredKeys::kGoogleAutoLogin, 0);
  if (platform::GameServices* services = Services()) services->SignOut();
  if (GameManager* gm = _gm ? _gm.get() : GameManager::gm.get()) gm->GoogleConnected = false;
}

bool GooglePlayManager::IsSignedIn() const {
  platform::GameServices* services = Services();
  return services && services->IsSignedIn();
}

void GooglePlayManager::ReportProgress(const std::string& achievement, double progress) {
  // The outcome is discarded: a report that fails is neither repeated nor logged here.
  if (platform::GameServices* services = Services()) services->ReportProgress(achievement, progress, [](bool) {});
}

void GooglePlayManager::ReportScore(std::int64_t score, const std::string& leaderboard) {
  if (platform::GameServices* services = Services()) services->ReportScore(score, leaderboard, [](bool) {});
}

void GooglePlayManager::ShowAchievementsUI() {
  if (platform::GameServices* services = Services()) services->ShowAchievementsUI();
}

void GooglePlayManager::ShowLeaderboardUI() {
  if (platform::GameServices* services = Services()) services->ShowLeaderboardUI();
}

ENGINE_REGISTER_COMPONENT(GooglePlayManager, nullptr);
