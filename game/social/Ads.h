#pragma once
// Video ads through the platform's ad service. Until the ad service is connected no video is ever
// ready, so every locked level opens without one.
#include "engine/core/Component.h"

class Ads : public engine::Component {
 public:
  bool RewardedAdLoaded() const { return false; }
  bool VideoAdLoaded() const { return false; }
  void ShowAd() {}
};
