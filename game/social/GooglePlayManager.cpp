#include "game/social/GooglePlayManager.h"

#include "engine/core/ComponentRegistry.h"
#include "game/core/GameManager.h"
#include "platform/GameServices.h"

void GooglePlayManager::Login() {
  platform::GameServices::Get().SignIn([](bool signedIn) {
    if (!GameManager::gm) return;
    GameManager::gm->GoogleConnected = signedIn;
    GameManager::gm->GoogleCanceled = !signedIn;
  });
}

bool GooglePlayManager::IsSignedIn() const { return platform::GameServices::Get().IsSignedIn(); }

void GooglePlayManager::ReportProgress(const std::string& achievement, double progress) {
  platform::GameServices::Get().ReportProgress(achievement, progress, [](bool) {});
}

ENGINE_REGISTER_COMPONENT(GooglePlayManager, nullptr);
