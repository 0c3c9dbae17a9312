#include "platform/SocialNetwork.h"

namespace platform {

SocialNetwork& SocialNetwork::Get() {
  static SocialNetwork network;
  return network;
}

void SocialNetwork::Login(LoginCallback done) { pending_.push_back(std::move(done)); }

void SocialNetwork::AnswerLogin(LoginResult result) {
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& cb : pending)
    if (cb) cb(result);
}

}  // namespace platform
