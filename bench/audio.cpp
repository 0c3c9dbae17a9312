// Audio: what it adds to the start (the device and the effect table, with an empty sound cache and
// with a filled one, against the silent backend), the frames of a level while a song is rendered on
// the worker (against the same frames once it is cached), and the mixing cost of the audio thread as a
// share of one core while music and effects play in real time (SDL's dummy driver mixes like a device).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Display.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/MusicSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiSystem.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Folders {
  fs::path root = fs::temp_directory_path() / ("pellavia-bench-audio-" + std::to_string(getpid()));
  fs::path data = root / "data", cache = root / "cache";
  Folders() {
    fs::remove_all(root);
    fs::create_directories(data);
  }
  ~Folders() { fs::remove_all(root); }
};

// A level (build index 3) with the game's hub and the given audio output.
std::unique_ptr<Engine> StartLevel(const Folders& f, AudioOutput output) {
  EngineOptions o;
  o.dataDir = f.data.string();
  auto e = std::make_unique<Engine>(o);
  e->AddModule(std::make_unique<PhysicsModule>());
  e->AddModule(std::make_unique<RenderModule>());
  UiSystem::Install(*e);
  e->AddModule(std::make_unique<AudioModule>(output, f.cache.string()));
  e->scenes().LoadBuildList();
  e->scenes().LoadSceneNow(3);
  return e;
}

// The start of the audio: the device (or the silent backend) and the hub's effect table, as the hub
// makes it.
double StartAudioMs(const Folders& f, AudioOutput output) {
  auto t0 = Clock::now();
  AudioModule audio(output, f.cache.string());
  std::vector<std::shared_ptr<const AudioClip>> clips;
  for (const char* name : {"UISFX", "WinSFX", "PurchaseSFX", "SelectSFX", "DeniedSFX", "TrickDoneSFX", "PickupSFX",
                           "SpikesSFX", "BumpSFX1", "BumpSFX2", "BumpSFX3", "ColSFX1", "ColSFX2", "ColSFX3",
                           "CrackSFX1", "CrackSFX2", "CrackSFX3"})
    clips.push_back(audio.Clip(std::string("effects/") + name));
  return Ms(Clock::now() - t0);
}

void BM_AudioStart(benchmark::State& state) {
  app::CurrentDisplay() = app::Display{};
  double silent = 0, empty = 0, warm = 0, songEmpty = 0, songWarm = 0;
  for (auto _ : state) {
    Folders f;
    silent += StartAudioMs(f, AudioOutput::Silent);
    empty += StartAudioMs(f, AudioOutput::Device);  // renders and fills the cache
    warm += StartAudioMs(f, AudioOutput::Device);
    // The first song, off the main thread: rendered, then read back from the cache.
    for (double* total : {&songEmpty, &songWarm}) {
      AudioModule audio(AudioOutput::Device, f.cache.string());
      auto t0 = Clock::now();
      auto request = audio.RequestClip("songs/SunnyRide");
      while (!request->Ready()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      *total += Ms(Clock::now() - t0);
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["silent_start_ms"] = silent / n;
  state.counters["device_start_empty_cache_ms"] = empty / n;
  state.counters["device_start_warm_cache_ms"] = warm / n;
  state.counters["first_song_ready_empty_cache_ms"] = songEmpty / n;
  state.counters["first_song_ready_warm_cache_ms"] = songWarm / n;
}
BENCHMARK(BM_AudioStart)->Unit(benchmark::kMillisecond)->Iterations(3);

// The level's own first frames (its set-up, the pop-up) are slow with or without audio: left out.
constexpr int kLevelStartFrames = 3;

// Frames of a level, paced at 60 a second, from its load until the gameplay song plays: with an empty
// cache the worker renders it meanwhile; with a warm one it is only read. Play is pressed so the
// rider's physics runs.
void FramesUntilSong(Engine& e, std::vector<double>& frameMs) {
  GameManager::gm->_lui->Play();
  MusicManager& mm = *GameManager::gm->_mm;
  for (int f = 0; f < 600 && !(mm.MusicAudioSource->IsPlaying() && mm.MusicAudioSource->Time() > 0); ++f) {
    auto t0 = Clock::now();
    e.RunFrame(1.0 / 60);
    if (f >= kLevelStartFrames) frameMs.push_back(Ms(Clock::now() - t0));
    std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
  }
}

void BM_FramesWhileASongRenders(benchmark::State& state) {
  app::CurrentDisplay() = app::Display{};
  std::vector<double> rendering, cached;
  for (auto _ : state) {
    Folders f;
    for (auto* frames : {&rendering, &cached}) {
      auto e = StartLevel(f, AudioOutput::Device);
      FramesUntilSong(*e, *frames);
    }
  }
  for (auto* frames : {&rendering, &cached}) std::sort(frames->begin(), frames->end());
  state.counters["rendering_frames"] = static_cast<double>(rendering.size()) / state.iterations();
  state.counters["rendering_frame_p50_ms"] = rendering[rendering.size() / 2];
  state.counters["rendering_frame_max_ms"] = rendering.back();
  state.counters["cached_frames"] = static_cast<double>(cached.size()) / state.iterations();
  state.counters["cached_frame_p50_ms"] = cached[cached.size() / 2];
  state.counters["cached_frame_max_ms"] = cached.back();
}
BENCHMARK(BM_FramesWhileASongRenders)->Unit(benchmark::kMillisecond)->Iterations(3);

// CPU time (ns) of this process's SDL audio thread, from the scheduler's own count.
long long AudioThreadCpuNs() {
  long long total = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("SDLAudio", 0) != 0) continue;
    std::ifstream sched(task.path() / "schedstat");
    long long ns = 0;
    sched >> ns;
    total += ns;
  }
  return total;
}

// A level in real time for `seconds`: the music playing and an effect every few frames.
void BM_MixingCost(benchmark::State& state) {
  app::CurrentDisplay() = app::Display{};
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  constexpr double kSeconds = 5;
  double share = 0;
  for (auto _ : state) {
    Folders f;
    auto e = StartLevel(f, AudioOutput::Device);
    std::vector<double> unused;
    FramesUntilSong(*e, unused);
    SoundManager& som = *GameManager::gm->_som;
    const long long cpu0 = AudioThreadCpuNs();
    const auto t0 = Clock::now();
    for (int frame = 0; Clock::now() - t0 < std::chrono::duration<double>(kSeconds); ++frame) {
      auto frameStart = Clock::now();
      if (frame % 6 == 0) som.PlayBumpSfx(0.7f);
      if (frame % 20 == 0) som.PlaySfx("PickupSFX");
      e->RunFrame(1.0 / 60);
      std::this_thread::sleep_until(frameStart + std::chrono::microseconds(16667));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    share += (AudioThreadCpuNs() - cpu0) / 1e9 / wall;
  }
  state.counters["audio_thread_share_of_one_core_pct"] = 100 * share / state.iterations();
}
BENCHMARK(BM_MixingCost)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
