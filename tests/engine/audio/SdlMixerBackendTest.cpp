// Runs against SDL's dummy audio driver (forced here, so that no run ever opens real speakers), which
// consumes samples in real time: the checks poll with generous deadlines instead of timing anything.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AudioTestSupport.h"
#include "engine/audio/EffectsSource.h"
#include "engine/audio/MusicSource.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/audio/Synth.h"

namespace engine {
namespace {

using test::CapturedWarnings;
using test::ConstantClip;

// Polls until the condition holds or five seconds pass. The condition is tested first, so one that
// is already true returns without a Tick. The sleep lets the audio driver consume samples, and the
// Tick of 0.005 tells the backend about the same 5 ms.
bool WaitFor(AudioBackend& backend, const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    backend.Tick(0.005);
  }
  return true;
}

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied, because the pointer from getenv may not survive the setenv that
    // follows.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive this object; the callers pass string
  // literals.
  const char* name_;
  // Empty means the variable was not set, and the destructor then removes it instead of leaving an
  // empty value.
  std::optional<std::string> old_;
};

class SdlMixer : public ::testing::Test {
 protected:
  // Declared before backend_, so the variable is set before SetUp opens the device and is put back
  // only after the backend is destroyed.
  ScopedEnv driver_{"SDL_AUDIODRIVER", "dummy"};
  void SetUp() override {
    std::string error;
    backend_ = OpenSdlMixerBackend(error);
    ASSERT_TRUE(backend_) << error;
  }
  std::unique_ptr<AudioBackend> backend_;
};

TEST_F(SdlMixer, PlaysOneShotsToTheirEnd) {
  EXPECT_FALSE(backend_->IsSilent());
  EffectsSource effects(*backend_);
  const auto click = Synth::RenderFile(test::ContentDir() / "sounds" / "effects" / "UISFX.json");
  ASSERT_TRUE(click);
  effects.PlayOneShot(click, 0.5f);
  effects.PlayOneShot(ConstantClip(0.05, 2), 1.0f);
  EXPECT_EQ(effects.PlayingCount(), 2);
  effects.SetVolume(0.3f);
  EXPECT_TRUE(WaitFor(*backend_, [&] { return effects.PlayingCount() == 0; }));
}

TEST_F(SdlMixer, PausedOneShotsWaitForResume) {
  EffectsSource effects(*backend_);
  effects.PlayOneShot(ConstantClip(0.05));
  effects.Pause();
  // Three times the clip's 50 ms: a one-shot that ignored the pause would be over by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  backend_->Tick(0.15);
  EXPECT_EQ(effects.PlayingCount(), 1);
  effects.Resume();
  EXPECT_TRUE(WaitFor(*backend_, [&] { return effects.PlayingCount() == 0; }));
}

TEST_F(SdlMixer, MusicPositionFollowsTheSamplesPlayed) {
  MusicSource music(*backend_);
  music.SetClip(ConstantClip(10.0));
  music.SetVolume(0.5f);
  music.Play();
  ASSERT_TRUE(WaitFor(*backend_, [&] { return music.Time() > 0.05; }));
  EXPECT_TRUE(music.IsPlaying());

  music.Pause();
  const double held = music.Time();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Compared exactly, since a paused position may not move by even one sample.
  EXPECT_EQ(music.Time(), held);
  EXPECT_TRUE(music.IsPaused());

  music.SetTime(5.0);
  EXPECT_DOUBLE_EQ(music.Time(), 5.0);
  music.UnPause();
  ASSERT_TRUE(WaitFor(*backend_, [&] { return music.Time() > 5.05; }));
  // Shows that playback went on from 5 s and did not run to the end of the 10 s clip.
  EXPECT_LT(music.Time(), 9.0);

  music.Stop();
  EXPECT_FALSE(music.IsPlaying());
  EXPECT_EQ(music.Time(), 0.0);
}

TEST_F(SdlMixer, MusicEndsOrWrapsAtTheClipsEnd) {
  MusicSource music(*backend_);
  music.SetClip(ConstantClip(0.1));
  music.SetLoop(true);
  music.Play();
  const double start = 0.0;
  ASSERT_TRUE(WaitFor(*backend_, [&] { return music.Time() > start + 0.05; }));
  // Wrapped at least once: the position dropped back below where it was.
  double last = music.Time();
  // Within one pass the position only grows, so a reading below the previous one, such as 0.01
  // after 0.09, means a wrap. Each poll updates last, and polls about 5 ms apart are frequent
  // enough for a 100 ms clip.
  EXPECT_TRUE(WaitFor(*backend_, [&] {
    const double now = music.Time();
    const bool wrapped = now < last;
    last = now;
    return wrapped;
  }));
  EXPECT_TRUE(music.IsPlaying());

  // Looping is switched off in mid-play: the current pass runs out, then the source stops and its
  // position returns to 0.
  music.SetLoop(false);
  EXPECT_TRUE(WaitFor(*backend_, [&] { return !music.IsPlaying(); }));
  EXPECT_EQ(music.Time(), 0.0);
}

TEST_F(SdlMixer, OnlyOneBackendHoldsTheMixer) {
  std::string error;
  // The fixture already holds the mixer, so this second open must fail and say why.
  EXPECT_EQ(OpenSdlMixerBackend(error), nullptr);
  EXPECT_NE(error.find("already in use"), std::string::npos);
}

TEST_F(SdlMixer, SeveralMusicSourcesGetTheirOwnChannels) {
  auto first = std::make_unique<MusicSource>(*backend_);
  MusicSource second(*backend_);
  // Destroyed while second is still alive, so a channel is given back without disturbing the one
  // in use.
  first.reset();
  MusicSource third(*backend_);  // reuses the channel the first gave back
  second.SetClip(ConstantClip(5.0));
  third.SetClip(ConstantClip(5.0));
  second.Play();
  third.Play();
  EXPECT_TRUE(WaitFor(*backend_, [&] { return second.Time() > 0.05 && third.Time() > 0.05; }));
}

// The disk driver writes what the mixer produced to a file: both kinds of voice must arrive at the
// level asked for (a constant 0.05 is 1638 in 16-bit; half volume is 819).
TEST(SdlMixerOutput, OneShotsAndMusicReachTheDeviceAtTheirVolume) {
  const auto file =
      std::filesystem::temp_directory_path() / ("pellavia-audio-disk-" + std::to_string(getpid()) + ".raw");
  std::filesystem::remove(file);
  // SDL reads these variables when it opens the audio device, so both must be set before the
  // backend is created.
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv output("SDL_DISKAUDIOFILE", file.c_str());
  {
    // The inner block destroys the sources and then the backend, which closes the output file
    // before it is read below.
    std::string error;
    auto backend = OpenSdlMixerBackend(error);
    ASSERT_TRUE(backend) << error;
    EffectsSource effects(*backend);
    effects.PlayOneShot(ConstantClip(0.1), 0.5f);
    // The one-shot must finish before the music starts; if they overlapped, their levels would add
    // up to 1638.
    ASSERT_TRUE(WaitFor(*backend, [&] { return effects.PlayingCount() == 0; }));
    MusicSource music(*backend);
    music.SetClip(ConstantClip(0.1, 2));
    music.SetVolume(0.5f);
    music.Play();
    ASSERT_TRUE(WaitFor(*backend, [&] { return !music.IsPlaying(); }));
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<Sint16> samples;
  for (Sint16 sample; in.read(reinterpret_cast<char*>(&sample), sizeof sample);) samples.push_back(sample);
  std::filesystem::remove(file);
  // 0.1 s of stereo each: the one-shot, then the music.
  const auto atLevel = std::count(samples.begin(), samples.end(), Sint16{819});
  // 0.1 s at 44100 Hz is 4410 frames; two channels and two sounds make 17640 samples. The mono
  // one-shot therefore has to reach both output channels at full count.
  EXPECT_EQ(atLevel, 2 * 2 * 4410);
  // Besides silence no other level may appear, which rules out overlaps and volume ramps.
  EXPECT_EQ(std::count_if(samples.begin(), samples.end(), [](Sint16 s) { return s != 0 && s != 819; }), 0);
}

TEST(AudioBackendFactory, SilentWhenAsked) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  CapturedWarnings warnings;
  // Silence that was asked for is not a fallback, so it must not warn.
  EXPECT_TRUE(CreateAudioBackend(AudioOutput::Silent, warnings.Sink())->IsSilent());
  EXPECT_TRUE(warnings.Messages().empty());
}

TEST(AudioBackendFactory, DeviceWhenItOpens) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  CapturedWarnings warnings;
  EXPECT_FALSE(CreateAudioBackend(AudioOutput::Device, warnings.Sink())->IsSilent());
  EXPECT_TRUE(warnings.Messages().empty());
}

TEST(AudioBackendFactory, FallsBackToSilentWithAWarningWhenTheDeviceCannotOpen) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no_such_audio_driver");
  CapturedWarnings warnings;
  auto backend = CreateAudioBackend(AudioOutput::Device, warnings.Sink());
  ASSERT_TRUE(backend);
  EXPECT_TRUE(backend->IsSilent());
  ASSERT_EQ(warnings.Messages().size(), 1u);
  EXPECT_NE(warnings.Messages()[0].find("Audio device cannot be opened"), std::string::npos);

  // The mixer was given back: a working device opens afterwards.
  ScopedEnv dummy("SDL_AUDIODRIVER", "dummy");
  // The silent backend is still alive here, so it must not be holding the mixer. The two ScopedEnv
  // objects undo in reverse order: dummy puts the unknown driver name back, then driver restores
  // the value from before the test.
  std::string error;
  EXPECT_TRUE(OpenSdlMixerBackend(error)) << error;
}

}  // namespace
}  // namespace engine
