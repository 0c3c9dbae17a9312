#pragma once
// The level screen's pop-up windows and the daily reward; the windows come with the retention work.
#include "engine/core/Component.h"

class PopupsManager : public engine::Component {
 public:
  int dailyRewardChecks = 0;
  void CheckDailyReward() { ++dailyRewardChecks; }
};
