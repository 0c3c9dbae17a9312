/*
 * Bridges the game to the platform's video-ad module, which is looked up afresh on each call.
 * Awake decides whether the platform is supported, and until it has run every readiness query
 * answers false. A show creates a request, passes it to the service's callback and returns it as a
 * read-only ticket that the caller can poll.
 */
#include "game/social/Ads.h"

#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "platform/VideoAds.h"

using namespace engine;
using platform::AdOutcome;
using platform::VideoAds;

namespace {
AdRequest::State StateOf(AdOutcome outcome) {
  switch (outcome) {
    case AdOutcome::Finished: return AdRequest::State::Finished;
    case AdOutcome::Skipped: return AdRequest::State::Skipped;
    case AdOutcome::Failed: return AdRequest::State::Failed;
  }
  // Reached only by a value outside the enumerators, which counts as a failure.
  return AdRequest::State::Failed;
}
}  // namespace

void Ads::Awake() {
  std::string platform = Application::platform();
  supported_ = platform == "android" || platform == "ios";
  if (!supported_) return;
  // The field's current value is passed along as the default for the setting.
  gameId = Engine::Get().settings().GetString("ads.gameId", gameId);
  if (!Service()) log::Warning("no video-ad service in this build: no video is ever ready");
}

// Null on unsupported platforms or without the module, so callers have a single check to make.
VideoAds* Ads::Service() const { return supported_ ? Engine::Get().GetModule<VideoAds>() : nullptr; }

bool Ads::AdLoaded() const {
  VideoAds* service = Service();
  return service && service->IsReady(VideoAds::kVideo);
}

bool Ads::RewardedAdLoaded() const {
  VideoAds* service = Service();
  return service && service->IsReady(VideoAds::kRewardedVideo);
}

bool Ads::Showing() const {
  VideoAds* service = Service();
  return service && service->showing();
}

AdTicket Ads::ShowAd() {
  if (!AdLoaded()) return nullptr;
  auto request = std::make_shared<AdRequest>();
  // The callback shares ownership of the request, so the outcome can be written even if the caller
  // has dropped its ticket. It captures nothing of this component.
  Service()->Show(VideoAds::kVideo, [request](AdOutcome outcome) {  // HandleAdResult
    request->state = StateOf(outcome);
    switch (outcome) {
      case AdOutcome::Failed: log::Info("Ad failed to show."); break;
      case AdOutcome::Skipped: log::Info("Ad was skipped."); break;
      case AdOutcome::Finished: log::Info("Ad was finished."); break;
    }
  });
  return request;
}

AdTicket Ads::ShowRewardedAd() {
  if (!RewardedAdLoaded()) return nullptr;
  auto request = std::make_shared<AdRequest>();
  // Skipped and Finished stay distinct in the request, so watched() is true only for a video seen
  // to its end.
  Service()->Show(VideoAds::kRewardedVideo, [request](AdOutcome outcome) {  // HandleRewardedAdResult
    request->state = StateOf(outcome);
    switch (outcome) {
      case AdOutcome::Failed: log::Info("Rewarded ad failed to show."); break;
      case AdOutcome::Skipped: log::Info("Rewarded ad was skipped."); break;
      case AdOutcome::Finished: log::Info("Rewarded ad was finished."); break;
    }
  });
  return request;
}

ENGINE_REGISTER_COMPONENT(Ads, nullptr);
