#include "game/social/FacebookManager.h"

#include "engine/core/ComponentRegistry.h"
#include "game/core/GameManager.h"
#include "platform/SocialNetwork.h"

void FacebookManager::Login() {
  ++loginRequests;
  platform::SocialNetwork::Get().Login([](platform::LoginResult result) {
    if (!GameManager::gm) return;
    if (result == platform::LoginResult::LoggedIn) GameManager::gm->FacebookConnected = true;
    else GameManager::gm->FacebookCanceled = true;
  });
}

ENGINE_REGISTER_COMPONENT(FacebookManager, nullptr);
