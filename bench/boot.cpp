// Boot to the first interactive level frame through the normal route (boot scene, loading scene,
// the stored last level), with the game's own runner and modules; and the resident memory once in
// that level, next to a bare SDL2 window with the same renderer measured in the same run.
//   bench_boot [--window]     (--window under xvfb-run: a real window, real frame times)
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/app/Display.h"
#include "engine/app/Runner.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/http/HttpModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"
#include "game/core/SceneNames.h"
#include "game/progress/StoredKeys.h"

#include "WindowedMain.h"

using namespace engine;

namespace {

bool gWindowed = false;

// Resident set size in MiB, from the kernel's own count.
double ResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      double kib = 0;
      status >> kib;
      return kib / 1024.0;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

// Stops the run on the first frame at whose end a level takes drawing input, noting the time and
// the memory then.
class FirstLevelFrame final : public EngineModule {
 public:
  FirstLevelFrame(Engine& engine, double* seconds, double* mib)
      : engine_(engine), seconds_(seconds), mib_(mib), start_(std::chrono::steady_clock::now()) {}
  void EndFrame() override {
    GameManager* gm = GameManager::gm.get();
    if (!gm || gm->LevelState != "drawing" || !scenes::LevelNumber(engine_.activeScene().name())) return;
    *seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    *mib_ = ResidentMiB();
    engine_.quitRequested = true;
  }

 private:
  Engine& engine_;
  double* seconds_;
  double* mib_;
  std::chrono::steady_clock::time_point start_;
};

// A returning player: the boot routes to the first level through the loading scene.
void SeedReturningPlayer(const std::string& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Prefs prefs;
  (void)prefs.Open(dir + "/prefs.db");
  prefs.SetInt(StoredKeys::kNewVersion, StoredKeys::kCurrentDataVersion);
  prefs.SetInt(StoredKeys::kCharacterCreated, 1);
  prefs.SetInt(StoredKeys::kLastLevelOpened, scenes::kFirstLevel);
}

// Measured first, as RSS hardly shrinks once the game has run. The floor the game's memory stands on: SDL2 with the same renderer and an empty frame (or, headless,
// the software renderer on a surface of the same size).
void BM_BareSdlWindowMemory(benchmark::State& state) {
  double mib = 0;
  for (auto _ : state) {
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (gWindowed) {
      window = SDL_CreateWindow("bare", 0, 0, 1280, 720, 0);
      renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    } else {
      surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
      renderer = SDL_CreateSoftwareRenderer(surface);
    }
    for (int i = 0; i < 10; ++i) {
      SDL_RenderClear(renderer);
      SDL_RenderPresent(renderer);
    }
    mib = ResidentMiB();
    SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  state.counters["rss_MiB"] = mib;
}
BENCHMARK(BM_BareSdlWindowMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BootToFirstLevelFrame(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / ("pellavia-bench-boot-" + std::to_string(getpid()))).string();
  double seconds = 0, mib = 0, total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SeedReturningPlayer(dir);
    app::RunOptions options;
    options.headless = !gWindowed;
    options.dataDir = dir;
    options.frames = 100000;
    app::RunHooks hooks;
    hooks.install = [&](Engine& engine) {
      engine.AddModule(std::make_unique<PhysicsModule>());
      engine.AddModule(std::make_unique<RenderModule>());
      UiSystem::Install(engine);
      engine.AddModule(std::make_unique<AudioModule>(AudioOutput::Silent));
      engine.AddModule(std::make_unique<HttpModule>());
      engine.AddModule(std::make_unique<FirstLevelFrame>(engine, &seconds, &mib));
    };
    state.ResumeTiming();
    if (app::Run(options, hooks) != 0) state.SkipWithError("the game did not start");
    total += seconds;
  }
  std::filesystem::remove_all(dir);
  state.counters["boot_ms"] = 1000.0 * total / static_cast<double>(state.iterations());
  state.counters["rss_in_level_MiB"] = mib;
}
BENCHMARK(BM_BootToFirstLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, &gWindowed); }
