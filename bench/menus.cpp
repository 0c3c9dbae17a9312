// Opening the level list (30 entries) and the shop (20 colours, 17 accessories) from a level, the
// first time (entries start, the grid sizes itself, the shop builds its lists and preview) and again:
// the longest frame from the handler's call to the end of the opening animation.
//   BM_OpenLevelList/first|again, BM_OpenShop/first|again   headless frames (no drawing)
//   ..._Drawn                                                every frame also drawn (SDL_VIDEODRIVER
//                                                            offscreen: OpenGL; dummy: software)
// Target: no frame over 16.7 ms headless.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/Display.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/http/HttpModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"
#include "game/progress/LevelsManager.h"
#include "platform/StandIns.h"

using namespace engine;

namespace {

constexpr int kLevels = 30;
constexpr int kOpeningFrames = 40;  // the screens' opening animations last 0.3 s: 18 frames, with room

struct Game {
  explicit Game(bool draw) {
    dataDir = std::filesystem::temp_directory_path() / ("pellavia-bench-menus-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    app::CurrentDisplay() = app::Display{};
    app::CurrentDisplay().width = 1280;
    app::CurrentDisplay().height = 720;
    EngineOptions o;
    o.dataDir = dataDir.string();
    engine = std::make_unique<Engine>(o);
    engine->AddModule(std::make_unique<PhysicsModule>());
    RenderModuleOptions ro;
    ro.drawHeadlessFrames = draw;
    engine->AddModule(std::make_unique<RenderModule>(ro));
    UiSystem::Install(*engine);
    engine->AddModule(std::make_unique<AudioModule>(AudioOutput::Silent));
    engine->AddModule(std::make_unique<HttpModule>());
    platform::InstallStandIns(*engine);
    engine->scenes().LoadBuildList();
    engine->scenes().LoadSceneNow(3);
    // A catalogue of 30 levels: the eight levels repeated, before the list is built.
    std::vector<Level>& all = GameManager::gm->_lms->AllLevels;
    for (size_t i = 0; all.size() < static_cast<size_t>(kLevels); ++i) all.push_back(all[i]);
    for (int i = 0; i < 60; ++i) engine->RunFrame(1.0 / 60);
  }
  ~Game() {
    engine.reset();
    std::filesystem::remove_all(dataDir);
  }
  struct Longest {
    double wallMs = 0, cpuMs = 0;  // the machine is shared: CPU time leaves out waits for other work
  };
  // The longest frame of calling `open` and playing the opening.
  Longest LongestOpeningFrame(const std::function<void(LevelUI&)>& open) {
    using Clock = std::chrono::steady_clock;
    Longest longest;
    for (int f = 0; f < kOpeningFrames; ++f) {
      auto start = Clock::now();
      double cpuStart = ThreadCpuMs();
      if (f == 0) open(*GameManager::gm->_lui);
      engine->RunFrame(1.0 / 60);
      longest.cpuMs = std::max(longest.cpuMs, ThreadCpuMs() - cpuStart);
      longest.wallMs = std::max(longest.wallMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return longest;
  }
  static double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }
  std::filesystem::path dataDir;
  std::unique_ptr<Engine> engine;
};

void Opening(benchmark::State& state, bool draw, void (LevelUI::*open)(), void (LevelUI::*close)()) {
  Game::Longest first, again;
  auto keep = [](Game::Longest& worst, Game::Longest run) {
    worst.wallMs = std::max(worst.wallMs, run.wallMs);
    worst.cpuMs = std::max(worst.cpuMs, run.cpuMs);
  };
  for (auto _ : state) {
    state.PauseTiming();
    Game game(draw);
    state.ResumeTiming();
    keep(first, game.LongestOpeningFrame([open](LevelUI& ui) { (ui.*open)(); }));
    (GameManager::gm->_lui.get()->*close)();
    game.engine->RunFrame(1.0 / 60);
    keep(again, game.LongestOpeningFrame([open](LevelUI& ui) { (ui.*open)(); }));
  }
  state.counters["first_wall_ms"] = first.wallMs;
  state.counters["first_cpu_ms"] = first.cpuMs;
  state.counters["again_wall_ms"] = again.wallMs;
  state.counters["again_cpu_ms"] = again.cpuMs;
}

void BM_OpenLevelList(benchmark::State& s) { Opening(s, false, &LevelUI::OpenLevelsMenu, &LevelUI::CloseLevelsMenu); }
void BM_OpenShop(benchmark::State& s) { Opening(s, false, &LevelUI::OpenShop, &LevelUI::CloseShop); }
void BM_OpenLevelList_Drawn(benchmark::State& s) { Opening(s, true, &LevelUI::OpenLevelsMenu, &LevelUI::CloseLevelsMenu); }
void BM_OpenShop_Drawn(benchmark::State& s) { Opening(s, true, &LevelUI::OpenShop, &LevelUI::CloseShop); }
BENCHMARK(BM_OpenLevelList)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenShop)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenLevelList_Drawn)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OpenShop_Drawn)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
