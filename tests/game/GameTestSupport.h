#pragma once
// Shared by the game's tests: temporary folders, and a headless engine with every module the game
// uses, its build list loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioModule.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/http/HttpModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiSystem.h"
#include "game/progress/StoredKeys.h"
#include "game/social/LocalClock.h"
#include "platform/StandIns.h"

namespace gametest {

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "pellavia-game") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    path = mkdtemp(tmpl.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string path;
};

// The daily reward was taken today, so no pop-up covers the level on the next load (a fresh
// profile's first level load opens one). Tests of the daily reward set their own keys.
inline void NoDailyRewardDue() {
  engine::PlayerPrefs::SetInt(StoredKeys::kDaysInRow, 5);
  engine::PlayerPrefs::SetString(StoredKeys::kLastOpened, std::to_string(localclock::NowTicks()));
}

inline std::unique_ptr<engine::Engine> HeadlessGame(const engine::EngineOptions& options) {
  auto e = std::make_unique<engine::Engine>(options);
  e->AddModule(std::make_unique<engine::PhysicsModule>());
  e->AddModule(std::make_unique<engine::RenderModule>());
  engine::UiSystem::Install(*e);
  e->AddModule(std::make_unique<engine::AudioModule>(engine::AudioOutput::Silent));
  e->AddModule(std::make_unique<engine::HttpModule>());
  platform::InstallStandIns(*e);
  EXPECT_TRUE(e->scenes().LoadBuildList().ok());
  NoDailyRewardDue();
  return e;
}

// How many times the effect of that name has started in this game (headless: the silent backend).
inline int EffectsPlayed(const std::string& name) {
  engine::AudioModule* audio = engine::AudioModule::Current();
  auto* silent = audio ? dynamic_cast<engine::SilentAudioBackend*>(&audio->backend()) : nullptr;
  return silent ? silent->StartedCount(name) : 0;
}

inline void RunFrames(engine::Engine& e, int n = 1) {
  for (int i = 0; i < n; ++i) e.RunFrame(1.0 / 60.0);
}

// Runs frames until the condition holds, at most `limit`; returns whether it held.
template <class F>
bool RunFramesUntil(engine::Engine& e, F&& done, int limit = 600) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    RunFrames(e);
  }
  return done();
}

}  // namespace gametest
