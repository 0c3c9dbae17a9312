#pragma once
// Video ads through the platform's ad service. Until the ad service is connected no video is ever
// ready, so every locked level opens without one.
#include <string>

#include "engine/core/Component.h"

class Ads : public engine::Component {
 public:
  bool RewardedAdLoaded() const { return false; }
  bool VideoAdLoaded() const { return false; }
  void ShowAd() {}
  // Shows the rewarded placement; a video watched to the end sets Info to "Unlocked". Empty until
  // the ad service is connected (no rewarded video is ever ready before that).
  void ShowRewardedAd() {}
  // "Unlocked" once a rewarded video was watched to the end; whoever waits for it clears it.
  std::string Info;
};
