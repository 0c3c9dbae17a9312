#pragma once
// Full-screen video ads through the platform's video-ad service: plain videos ("video") and
// rewarded ones ("rewardedVideo"). Every show hands its caller a request of its own that ends with
// that video's outcome, so a video shown for one waiter never releases another.
#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace platform {
class VideoAds;
}

// One video asked for: Waiting until its show has ended, then its outcome.
struct AdRequest {
  enum class State { Waiting, Finished, Skipped, Failed };
  State state = State::Waiting;
  bool ended() const { return state != State::Waiting; }
  bool watched() const { return state == State::Finished; }
};
using AdTicket = std::shared_ptr<const AdRequest>;

class Ads : public engine::Component {
 public:
  std::string gameId;  // the game's identifier at the video-ad service (setting "ads.gameId")

  void Awake() override;
  // A plain video is ready to show.
  bool AdLoaded() const;
  bool RewardedAdLoaded() const;
  // Shows the placement if it is ready and returns its request; null (nothing shown, nothing
  // logged) when it is not.
  AdTicket ShowAd();
  AdTicket ShowRewardedAd();
  // A video covers the screen.
  bool Showing() const;

 private:
  platform::VideoAds* Service() const;
  bool supported_ = false;  // the service runs on this platform
};
