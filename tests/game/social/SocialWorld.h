#pragma once
// A level of the real game on a headless engine, with helpers for the pop-up windows: press one of
// the open pop-up's buttons as a click would, and wait for a pop-up to open or be gone.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "game/progress/StoredKeys.h"
#include "game/social/LocalClock.h"
#include "game/social/PopupsManager.h"
#include "tests/game/core/GameWorld.h"

namespace gametest {

// A data folder whose settings open links with a program that does nothing.
inline void QuietLinks(const std::string& dataDir) { std::ofstream(dataDir + "/settings.json") << R"({"opener": "true"})"; }

inline void RewardAlreadyTakenToday() { NoDailyRewardDue(); }

class PopupWorld : public GameWorld {
 public:
  explicit PopupWorld(const std::string& dataDir) : GameWorld((QuietLinks(dataDir), dataDir)) {}
  PopupsManager& popups() { return *hub()->_ppm; }
  engine::GameObject* open() { return popups().CurrentPopup.get(); }
  // Clicks a button of the open pop-up by its path below the pop-up; false when it is not there.
  bool Click(const std::string& path) {
    engine::GameObject* target = open() ? open()->Find(path) : nullptr;
    auto* button = target ? target->GetComponent<engine::Button>() : nullptr;
    return button && button->Click();
  }
  void Spawn(const std::string& kind) { popups().StartRoutine(popups().SpawnPopup(kind, "", "", 0)); }
  bool OpensWithin(const std::string& kind, int frames = 120) {
    return FramesUntil([&] { return popups().OpenKind() == kind; }, frames);
  }
  bool ClosedWithin(int frames = 120) {
    return FramesUntil([&] { return !popups().CurrentPopup; }, frames);
  }
};

}  // namespace gametest
