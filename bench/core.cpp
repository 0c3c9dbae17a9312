// Frame loop cost with many objects, and the cost of flushing one changed preference per frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"

using namespace engine;

namespace {

struct Empty : Component {
  void Update() override {}
};

void BM_FrameWithEmptyUpdates(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < state.range(0); ++i) engine.CreateObject("o")->AddComponent<Empty>();
  engine.RunFrame(1.0 / 60);
  for (auto _ : state) engine.RunFrame(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithEmptyUpdates)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_PrefsFlushOneChangedKey(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / ("pellavia-bench-prefs-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  {
    Prefs prefs;
    prefs.Open((dir / "prefs.db").string());
    for (int i = 0; i < 40; ++i) prefs.SetInt("key" + std::to_string(i), i);
    prefs.Flush();
    int n = 0;
    for (auto _ : state) {
      prefs.SetInt("Counter", ++n);  // a new value every time: an unchanged row costs nothing
      prefs.Flush();
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefsFlushOneChangedKey)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
