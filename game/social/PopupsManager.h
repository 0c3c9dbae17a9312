#pragma once
// The level screen's pop-up windows and the daily reward; the windows come with the retention work.
#include <string>

#include "engine/core/Component.h"

class PopupsManager : public engine::Component {
 public:
  int dailyRewardChecks = 0;
  void CheckDailyReward() { ++dailyRewardChecks; }
  // Timed routine: opens a pop-up of kind `type` ("social", "share", "rate", "mobile", ...) after
  // `delay` game seconds. The windows come with the retention work; until then nothing opens.
  engine::Routine SpawnPopup(std::string type, std::string infoText, std::string functionButtonText, float delay) {
    (void)type, (void)infoText, (void)functionButtonText, (void)delay;
    co_return;
  }
};
