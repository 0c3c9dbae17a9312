// A level run: the per-frame cost of physics and game logic headless (median and p99 of each frame),
// a 30-second run simulated against real time, and the whole rendered frame at 1280x720 (in a window
// with --window, under xvfb-run). The level (build index, $PELLAVIA_BENCH_SCENE, default 3) gets one
// stroke along its ground from the spawn and is played from Play for 30 seconds of game time.
//   bench_level_run [--window]
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "engine/app/Display.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"
#include "game/drawing/Drawing.h"
#include "game/level/LevelManager.h"

#include "WindowedMain.h"

using namespace engine;

namespace {

constexpr int kFramesPerRun = 30 * 60;
bool gWindowed = false;

int BenchScene() {
  const char* s = std::getenv("PELLAVIA_BENCH_SCENE");
  return s && *s ? std::atoi(s) : 3;
}

std::unique_ptr<Engine> StartLevel(const std::string& dataDir, bool draw) {
  EngineOptions o;
  o.dataDir = dataDir;
  auto e = std::make_unique<Engine>(o);
  e->settings().Set("vsync", "false");
  e->AddModule(std::make_unique<PhysicsModule>());
  RenderModuleOptions ro;
  ro.drawHeadlessFrames = draw;
  e->AddModule(std::make_unique<RenderModule>(ro));
  UiSystem::Install(*e);
  e->AddModule(std::make_unique<AudioModule>(AudioOutput::Silent));
  e->scenes().LoadBuildList();
  e->scenes().LoadSceneNow(BenchScene());
  for (int i = 0; i < 30; ++i) e->RunFrame(1.0 / 60);
  // One stroke along the ground line, from the spawn's ledge over the gap.
  LevelManager& lm = *GameManager::gm->_lm;
  Drawing& d = *lm.Drawing;
  Vector3 spawn = e->Find("SpawnPoint")->transform.position();
  std::vector<Vector2> stroke;
  for (float x = spawn.x + 3; x < spawn.x + 60 && static_cast<long long>(stroke.size()) <= lm.ink.left(); x += d.Gap)
    stroke.push_back({x, spawn.y - 1.2f});
  d.RestoreStroke(stroke, static_cast<int>(stroke.size()) - 1);
  GameManager::gm->_lui->Play();
  return e;
}

// Times every frame of a 30-second run; draw: the renderer draws each frame (headless or windowed).
void TimeRun(benchmark::State& state, bool draw) {
  auto dir = std::filesystem::temp_directory_path() / ("pellavia-bench-level-" + std::to_string(getpid()));
  std::vector<double> frameMs;
  double runSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto engine = StartLevel(dir.string(), draw);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kFramesPerRun; ++f) {
      auto t0 = std::chrono::steady_clock::now();
      engine->RunFrame(1.0 / 60);
      frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    runSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  std::sort(frameMs.begin(), frameMs.end());
  state.counters["frame_p50_ms"] = frameMs[frameMs.size() / 2];
  state.counters["frame_p99_ms"] = frameMs[frameMs.size() * 99 / 100];
  state.counters["faster_than_real_time"] = 30.0 * static_cast<double>(state.iterations()) / runSeconds;
  std::filesystem::remove_all(dir);
}

void BM_LevelRun30Seconds(benchmark::State& state) {
  app::CurrentDisplay() = app::Display{};
  TimeRun(state, false);
}
BENCHMARK(BM_LevelRun30Seconds)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LevelRenderedFrames(benchmark::State& state) {
  app::Display& display = app::CurrentDisplay();
  display = app::Display{};
  display.headless = !gWindowed;
  if (gWindowed) {
    SDL_Init(SDL_INIT_VIDEO);
    display.window = SDL_CreateWindow("bench", 0, 0, display.width, display.height, 0);
  }
  TimeRun(state, true);
  if (display.window) {
    SDL_DestroyWindow(display.window);
    display.window = nullptr;
    SDL_Quit();
  }
}
BENCHMARK(BM_LevelRenderedFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, &gWindowed); }
