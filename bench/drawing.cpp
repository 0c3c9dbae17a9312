// Finishing a stroke and taking it back, against the stroke's length, in a real level (build index
// 3): the stroke's collider and history entry (commit), and Undo. Strokes are drawn Gap apart like
// a finger's; shapes 0 to 3: "simple" is a long meander, "crossing" loops over itself every few
// units, "spiral" winds tightly without touching, "ring" is nearly a whole circle. commit_ms leaves
// out the level file's save, commit_with_save_ms adds it back; undo_ms includes Undo's own save.
// The level file is written to /dev/shm where it exists: the figures are the game's work, not the
// disk's.
//   bench_drawing
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"
#include "game/drawing/Drawing.h"
#include "game/level/LevelManager.h"
#include "game/progress/LevelsManager.h"

using namespace engine;

namespace {

enum Shape { kSimple, kCrossing, kSpiral, kRing };

// Walks a dense curve and keeps a point every `gap` of straight distance, as the finger's drag does.
template <class Curve>
std::vector<Vector2> Resample(Curve curve, int count, float gap) {
  std::vector<Vector2> out{curve(0)};
  for (double t = 0; static_cast<int>(out.size()) < count; t += 1e-3) {
    Vector2 p = curve(t);
    if (Vector2::Distance(out.back(), p) >= gap) out.push_back(out.back() + (p - out.back()).Normalized() * gap);
  }
  return out;
}

std::vector<Vector2> StrokeOf(Shape shape, int count, float gap) {
  switch (shape) {
    case kSimple:  // gentle waves, 6 units high
      return Resample([](double t) { return Vector2(static_cast<float>(t), static_cast<float>(3 * std::sin(t / 4))); }, count, gap);
    case kCrossing:  // a loop of radius 2 every 2 units of advance
      return Resample([](double t) { return Vector2(static_cast<float>(t / 3 + 2 * std::cos(t)), static_cast<float>(2 * std::sin(t))); },
                      count, gap);
    case kSpiral:  // arms 1.2 apart, three times the stroke's width of 0.4
      return Resample([](double t) {
        double r = 2 + 1.2 * t / (2 * M_PI);
        return Vector2(static_cast<float>(r * std::cos(t)), static_cast<float>(r * std::sin(t)));
      }, count, gap);
    case kRing: {  // nearly a whole circle: long chords across a wide, gently bent band
      double r = count * gap / (2 * M_PI * 0.95);  // a twentieth of the circle left open
      return Resample([r](double t) { return Vector2(static_cast<float>(r * std::cos(t / r)), static_cast<float>(r * std::sin(t / r))); },
                      count, gap);
    }
  }
  return {};
}

struct Level {
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
  Drawing* drawing = nullptr;

  Level() {
    // In memory where there is a memory file system: the figures are the game's work, not the disk's.
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    dir = base / ("pellavia-bench-drawing-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    EngineOptions o;
    o.dataDir = dir.string() + "/";
    engine = std::make_unique<Engine>(o);
    engine->AddModule(std::make_unique<PhysicsModule>());
    engine->AddModule(std::make_unique<RenderModule>());
    UiSystem::Install(*engine);
    engine->AddModule(std::make_unique<AudioModule>(AudioOutput::Silent));
    engine->scenes().LoadBuildList();
    engine->scenes().LoadSceneNow(3);
    for (int i = 0; i < 5; ++i) engine->RunFrame(1.0 / 60);
    drawing = GameManager::gm->_lm->Drawing.get();
  }
  ~Level() {
    engine.reset();
    std::filesystem::remove_all(dir);
  }
};

double MsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_CommitAndUndo(benchmark::State& state) {
  Shape shape = static_cast<Shape>(state.range(0));
  int count = static_cast<int>(state.range(1));
  Level level;
  Drawing& d = *level.drawing;
  std::vector<Vector2> points = StrokeOf(shape, count, d.Gap);
  // High above the level, where nothing the rider or the pickups are touches it.
  for (Vector2& p : points) p.y += 500;
  LevelsManager* lms = GameManager::gm->_lms.get();
  std::vector<double> commitMs, undoMs, saveMs;
  int fixtures = 0;
  for (auto _ : state) {
    // Commit, with the level file's save timed on its own.
    auto t0 = std::chrono::steady_clock::now();
    d.RestoreStroke(points, count - 1);
    commitMs.push_back(MsSince(t0));
    fixtures = d.activeList.back()->GetComponent<PolygonCollider2D>()->shapeCount();
    t0 = std::chrono::steady_clock::now();
    lms->SaveLevels();
    saveMs.push_back(MsSince(t0));
    // A frame between, as between two presses: its physics step takes in the new fixtures (Box2D
    // searches its list of fixtures new since the last step for every one destroyed before it).
    level.engine->RunFrame(1.0 / 60);
    t0 = std::chrono::steady_clock::now();
    d.Undo();
    undoMs.push_back(MsSince(t0));
    state.SetIterationTime((commitMs.back() + undoMs.back()) / 1000);
    level.engine->RunFrame(1.0 / 60);  // the next commit destroys the undone stroke; the frame frees it
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["commit_ms"] = median(commitMs);
  state.counters["commit_with_save_ms"] = median(commitMs) + median(saveMs);
  state.counters["undo_ms"] = median(undoMs);
  state.counters["fixtures"] = fixtures;
}

void Lengths(benchmark::internal::Benchmark* b) {
  for (int shape : {kSimple, kCrossing, kSpiral, kRing})
    for (int n : {100, 1000, 3000}) b->Args({shape, n});
}
BENCHMARK(BM_CommitAndUndo)->Apply(Lengths)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Undo pressed in the same frame as the drag that made the stroke ends: no physics step has taken
// in the new fixtures yet when they are destroyed.
void BM_UndoInTheFrameOfTheCommit(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  Level level;
  Drawing& d = *level.drawing;
  std::vector<Vector2> points = StrokeOf(kSimple, count, d.Gap);
  for (Vector2& p : points) p.y += 500;
  std::vector<double> commitMs, undoMs;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    d.RestoreStroke(points, count - 1);
    commitMs.push_back(MsSince(t0));
    t0 = std::chrono::steady_clock::now();
    d.Undo();
    undoMs.push_back(MsSince(t0));
    state.SetIterationTime((commitMs.back() + undoMs.back()) / 1000);
    level.engine->RunFrame(1.0 / 60);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["commit_ms"] = median(commitMs);
  state.counters["undo_ms"] = median(undoMs);
}
BENCHMARK(BM_UndoInTheFrameOfTheCommit)->Arg(250)->Arg(1000)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
