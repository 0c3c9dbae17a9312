// A level run headless: the per-frame cost of physics and game logic (median and p99 of each frame),
// and a 30-second run simulated against real time. The first level, with one stroke across its gap,
// played from Play for 30 seconds of game time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"
#include "game/drawing/Drawing.h"
#include "game/level/LevelManager.h"

using namespace engine;

namespace {

constexpr int kFramesPerRun = 30 * 60;

std::unique_ptr<Engine> StartLevel(const std::string& dataDir) {
  EngineOptions o;
  o.dataDir = dataDir;
  auto e = std::make_unique<Engine>(o);
  e->AddModule(std::make_unique<PhysicsModule>());
  e->AddModule(std::make_unique<RenderModule>());
  UiSystem::Install(*e);
  e->AddModule(std::make_unique<AudioModule>(AudioOutput::Silent));
  e->scenes().LoadBuildList();
  e->scenes().LoadSceneNow(3);
  for (int i = 0; i < 30; ++i) e->RunFrame(1.0 / 60);
  // One stroke along the ground line, from the spawn's ledge over the gap.
  Drawing& d = *GameManager::gm->_lm->Drawing;
  Vector3 spawn = e->Find("SpawnPoint")->transform.position();
  for (float x = spawn.x + 3; x < spawn.x + 60 && d.TotalDistance < d.DistanceLimit; x += d.Gap) {
    d.pointsList.push_back({x, spawn.y - 1.2f});
    d.line->SetPositionCount(static_cast<int>(d.pointsList.size()));
    d.line->SetPosition(d.line->positionCount() - 1, Vector3(x, spawn.y - 1.2f, 0));
    ++d.TotalDistance;
  }
  d.SetLine();
  GameManager::gm->_lui->Play();
  return e;
}

void BM_LevelRun30Seconds(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / ("pellavia-bench-level-" + std::to_string(getpid()));
  std::vector<double> frameMs;
  double runSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto engine = StartLevel(dir.string());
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
BENCHMARK(BM_LevelRun30Seconds)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
