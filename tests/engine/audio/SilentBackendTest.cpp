/*
 * Exercises sound playback on a backend whose clock the tests move by hand: Tick takes seconds, so
 * a test can step exactly up to the end of a clip and then past it without waiting. Effects and
 * music sources are built on a backend, started through their own calls, and then observed after
 * each tick. One-shot volumes are read from the backend by id, while counts, positions and states
 * come from the sources. Several expectations sit exactly on a boundary, so changing a tick length
 * can change what a test proves.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "engine/audio/EffectsSource.h"
#include "engine/audio/MusicSource.h"
#include "engine/audio/SilentAudioBackend.h"

namespace engine {
namespace {

using test::ConstantClip;

// The backend is declared before the source because members are built in order and destroyed in
// reverse: the source needs a living backend both when it is made and when it goes away.
class SilentEffects : public ::testing::Test {
 protected:
  SilentAudioBackend backend_;
  EffectsSource effects_{backend_};
};

TEST_F(SilentEffects, OneShotEndsAfterItsLength) {
  effects_.PlayOneShot(ConstantClip(0.5));
  EXPECT_EQ(effects_.PlayingCount(), 1);
  backend_.Tick(0.3);
  EXPECT_EQ(effects_.PlayingCount(), 1);
  // The ticks add up to 0.49 s here, just short of the clip's 0.5 s. The next 0.01 s reaches the
  // length exactly, and reaching it is enough to end the one-shot.
  backend_.Tick(0.19);
  EXPECT_EQ(effects_.PlayingCount(), 1);
  backend_.Tick(0.01);
  EXPECT_EQ(effects_.PlayingCount(), 0);
}

TEST_F(SilentEffects, SeveralOneShotsSoundTogetherAndEndEachAtItsOwnTime) {
  const auto shortClip = ConstantClip(0.1);
  effects_.PlayOneShot(shortClip);
  effects_.PlayOneShot(shortClip);
  effects_.PlayOneShot(ConstantClip(1.0, 2));
  EXPECT_EQ(effects_.PlayingCount(), 3);
  for (int frame = 0; frame < 12; ++frame) backend_.Tick(1.0 / 60);  // 0.2 s in frames
  EXPECT_EQ(effects_.PlayingCount(), 1);
  // 12 and 48 steps of 1/60 s make 1.0 s, the full length of the long clip, so rounding in the
  // steps must not leave it sounding.
  for (int frame = 0; frame < 48; ++frame) backend_.Tick(1.0 / 60);
  EXPECT_EQ(effects_.PlayingCount(), 0);
}

// A null pointer and a default-made clip are both accepted quietly and take up no voice.
TEST_F(SilentEffects, MissingOrEmptyClipPlaysNothing) {
  effects_.PlayOneShot(nullptr, 1.0f);
  effects_.PlayOneShot(std::make_shared<const AudioClip>(), 1.0f);
  EXPECT_EQ(effects_.PlayingCount(), 0);
}

TEST_F(SilentEffects, PauseHoldsEveryOneShotAndResumeLetsThemFinish) {
  effects_.PlayOneShot(ConstantClip(0.5));
  backend_.Tick(0.3);
  effects_.Pause();
  EXPECT_TRUE(effects_.IsPaused());
  // Ten seconds pass while paused, yet the one-shot stays at 0.3 s. After Resume, 0.15 s brings it
  // to 0.45 s and 0.05 s more to its end at 0.5 s. The final count of zero also shows that the
  // clip refused during the pause was not queued for later.
  backend_.Tick(10.0);
  EXPECT_EQ(effects_.PlayingCount(), 1);
  effects_.PlayOneShot(ConstantClip(0.5));  // a paused source starts nothing new
  EXPECT_EQ(effects_.PlayingCount(), 1);
  effects_.Resume();
  backend_.Tick(0.15);
  EXPECT_EQ(effects_.PlayingCount(), 1);
  backend_.Tick(0.05);
  EXPECT_EQ(effects_.PlayingCount(), 0);
}

TEST(SilentBackend, OneShotVolumeIsTheSourceVolumeTimesTheScale) {
  SilentAudioBackend backend;
  const auto clip = ConstantClip(1.0);
  const OneShotId id = backend.PlayOneShot(clip, 0.3f);
  // Id 0 stands for no one-shot, so the checks below need a real id.
  ASSERT_NE(id, 0u);
  EXPECT_FLOAT_EQ(backend.OneShotVolume(id), 0.3f);
  // A volume above the range is clamped: 2.0 becomes 1.0.
  backend.SetOneShotVolume(id, 2.0f);
  EXPECT_FLOAT_EQ(backend.OneShotVolume(id), 1.0f);
  backend.StopOneShot(id);
  EXPECT_FALSE(backend.IsOneShotActive(id));
}

TEST(SilentBackend, SourceVolumeScalesItsOneShotsAlsoWhileTheySound) {
  // The backend hands out ids in order, so the source's one-shots are 1 and 2.
  SilentAudioBackend backend;
  EffectsSource effects(backend);
  effects.SetVolume(0.5f);
  effects.PlayOneShot(ConstantClip(1.0), 0.4f);
  effects.PlayOneShot(ConstantClip(1.0), 1.0f);
  // The effective volume is source volume times the one-shot's own scale: 0.5 * 0.4 = 0.2 and 0.5
  // * 1.0 = 0.5. The scale is remembered, so raising the source to 1.0 gives 0.4 and 1.0.
  EXPECT_FLOAT_EQ(backend.OneShotVolume(1), 0.2f);
  EXPECT_FLOAT_EQ(backend.OneShotVolume(2), 0.5f);
  effects.SetVolume(1.0f);
  EXPECT_FLOAT_EQ(backend.OneShotVolume(1), 0.4f);
  EXPECT_FLOAT_EQ(backend.OneShotVolume(2), 1.0f);
  effects.SetVolume(-3.0f);
  EXPECT_FLOAT_EQ(effects.Volume(), 0.0f);
}

TEST(SilentBackend, OneShotsBeyondTheVoiceLimitAreDropped) {
  SilentAudioBackend backend;
  EffectsSource effects(backend);
  const auto clip = ConstantClip(0.2);
  // The five calls past the limit are dropped and do not replace sounding voices. Once a 0.25 s
  // tick has ended the 0.2 s clips, their voices are free again.
  for (int i = 0; i < kMaxOneShots + 5; ++i) effects.PlayOneShot(clip);
  EXPECT_EQ(effects.PlayingCount(), kMaxOneShots);
  backend.Tick(0.25);
  effects.PlayOneShot(clip);
  EXPECT_EQ(effects.PlayingCount(), 1);
}

TEST(SilentBackend, DestroyingASourceStopsItsOneShots) {
  SilentAudioBackend backend;
  {
    EffectsSource effects(backend);
    effects.PlayOneShot(ConstantClip(1.0));
  }
  // The source is gone, so the backend is asked directly, using 1 as the id of its first one-shot.
  EXPECT_FALSE(backend.IsOneShotActive(1));
}

class SilentMusic : public ::testing::Test {
 protected:
  SilentAudioBackend backend_;
  MusicSource music_{backend_};
};

TEST_F(SilentMusic, PositionAdvancesWithTheTicks) {
  music_.SetClip(ConstantClip(2.0));
  music_.Play();
  EXPECT_TRUE(music_.IsPlaying());
  backend_.Tick(0.25);
  backend_.Tick(0.25);
  EXPECT_DOUBLE_EQ(music_.Time(), 0.5);
  // Sixty steps of 1/60 s add one second to the 0.5 s already played. The tolerance is one sample
  // at 44100 Hz, as the steps may round.
  for (int frame = 0; frame < 60; ++frame) backend_.Tick(1.0 / 60);
  EXPECT_NEAR(music_.Time(), 1.5, 1.0 / 44100);
}

TEST_F(SilentMusic, ClipEndStopsAndGoesBackToZero) {
  music_.SetClip(ConstantClip(1.0));
  music_.Play();
  backend_.Tick(0.9);
  EXPECT_TRUE(music_.IsPlaying());
  // 0.9 + 0.2 s overshoots the 1.0 s clip. The source ends up stopped, not paused, and the extra
  // 0.1 s is not carried into the position.
  backend_.Tick(0.2);
  EXPECT_FALSE(music_.IsPlaying());
  EXPECT_FALSE(music_.IsPaused());
  EXPECT_EQ(music_.Time(), 0.0);
  backend_.Tick(0.5);
  EXPECT_EQ(music_.Time(), 0.0);
}

TEST_F(SilentMusic, LoopWrapsAndKeepsPlaying) {
  music_.SetClip(ConstantClip(1.0));
  music_.SetLoop(true);
  music_.Play();
  backend_.Tick(1.25);
  EXPECT_TRUE(music_.IsPlaying());
  EXPECT_DOUBLE_EQ(music_.Time(), 0.25);
  // One tick may span several passes: 0.25 + 2.0 = 2.25 s wraps twice and lands on 0.25 again.
  backend_.Tick(2.0);
  EXPECT_DOUBLE_EQ(music_.Time(), 0.25);
}

TEST_F(SilentMusic, TurningLoopOffLetsTheCurrentPassEnd) {
  music_.SetClip(ConstantClip(1.0));
  music_.SetLoop(true);
  music_.Play();
  backend_.Tick(1.5);
  // The position is 0.5 s of the second pass. Without looping, 0.4 s more reaches 0.9 s and still
  // plays, and the next 0.2 s crosses the end and stops.
  music_.SetLoop(false);
  backend_.Tick(0.4);
  EXPECT_TRUE(music_.IsPlaying());
  backend_.Tick(0.2);
  EXPECT_FALSE(music_.IsPlaying());
  EXPECT_EQ(music_.Time(), 0.0);
}

TEST_F(SilentMusic, PauseHoldsThePositionAndUnPauseGoesOn) {
  music_.SetClip(ConstantClip(2.0));
  music_.Play();
  backend_.Tick(0.5);
  music_.Pause();
  EXPECT_FALSE(music_.IsPlaying());
  EXPECT_TRUE(music_.IsPaused());
  backend_.Tick(5.0);
  EXPECT_DOUBLE_EQ(music_.Time(), 0.5);
  music_.UnPause();
  backend_.Tick(0.25);
  EXPECT_TRUE(music_.IsPlaying());
  EXPECT_DOUBLE_EQ(music_.Time(), 0.75);
  music_.Pause();
  music_.Resume();
  EXPECT_TRUE(music_.IsPlaying());
}

TEST_F(SilentMusic, StopResetsAndPlayStartsAgainFromZero) {
  music_.SetClip(ConstantClip(2.0));
  music_.Play();
  backend_.Tick(0.5);
  music_.Stop();
  EXPECT_FALSE(music_.IsPlaying());
  EXPECT_EQ(music_.Time(), 0.0);
  backend_.Tick(0.5);
  EXPECT_EQ(music_.Time(), 0.0);
  music_.UnPause();  // a stopped source is not paused
  EXPECT_FALSE(music_.IsPlaying());
  music_.Play();
  backend_.Tick(0.25);
  EXPECT_DOUBLE_EQ(music_.Time(), 0.25);
}

TEST_F(SilentMusic, PlayWhilePlayingRestartsAndPlayAfterPauseContinues) {
  music_.SetClip(ConstantClip(2.0));
  music_.Play();
  backend_.Tick(0.5);
  music_.Play();
  EXPECT_EQ(music_.Time(), 0.0);
  backend_.Tick(0.5);
  music_.Pause();
  // Play depends on the state: on a playing source it starts over from zero, on a paused one it
  // goes on from the held position.
  music_.Play();
  EXPECT_DOUBLE_EQ(music_.Time(), 0.5);
  EXPECT_TRUE(music_.IsPlaying());
}

TEST_F(SilentMusic, TimeCanBeSetAndIsClampedToTheClip) {
  music_.SetClip(ConstantClip(2.0));
  // A position set before Play is kept as the starting point, so 0.25 s of playing leads to 1.75
  // s.
  music_.SetTime(1.5);
  EXPECT_DOUBLE_EQ(music_.Time(), 1.5);
  music_.Play();
  backend_.Tick(0.25);
  EXPECT_DOUBLE_EQ(music_.Time(), 1.75);
  music_.SetTime(-1.0);
  EXPECT_EQ(music_.Time(), 0.0);
  // The clip's end itself is a valid position; the source only stops at the next tick.
  music_.SetTime(99.0);
  EXPECT_DOUBLE_EQ(music_.Time(), 2.0);
  backend_.Tick(0.01);
  EXPECT_FALSE(music_.IsPlaying());
}

TEST_F(SilentMusic, NewClipStopsTheOldOne) {
  const auto first = ConstantClip(2.0, 1, "first");
  const auto second = ConstantClip(3.0, 2, "second");
  music_.SetClip(first);
  music_.Play();
  backend_.Tick(0.5);
  music_.SetClip(second);
  EXPECT_EQ(music_.Clip(), second);
  EXPECT_FALSE(music_.IsPlaying());
  EXPECT_EQ(music_.Time(), 0.0);
}

TEST_F(SilentMusic, WithoutAClipNothingPlays) {
  music_.Play();
  // With no clip there is no length to move within, so the position stays at zero.
  music_.SetTime(1.0);
  backend_.Tick(1.0);
  EXPECT_FALSE(music_.IsPlaying());
  EXPECT_EQ(music_.Time(), 0.0);
}

TEST_F(SilentMusic, VolumeIsKeptExactlyWithinRange) {
  // The comparison is exact on purpose: a volume inside the range must come back as the same
  // float, without rounding to steps.
  music_.SetVolume(0.025f * 3);
  EXPECT_EQ(music_.Volume(), 0.025f * 3);
  music_.SetVolume(1.5f);
  EXPECT_EQ(music_.Volume(), 1.0f);
  music_.SetLoop(true);
  EXPECT_TRUE(music_.Loop());
}

TEST(SilentBackend, EachMusicSourceKeepsItsOwnClock) {
  SilentAudioBackend backend;
  MusicSource a(backend);
  {
    MusicSource b(backend);
    a.SetClip(ConstantClip(2.0));
    b.SetClip(ConstantClip(2.0));
    a.Play();
    b.Play();
    backend.Tick(0.5);
    b.Pause();
    backend.Tick(0.5);
    EXPECT_DOUBLE_EQ(b.Time(), 0.5);
  }
  backend.Tick(0.5);  // b is gone: the backend must not touch it
  EXPECT_DOUBLE_EQ(a.Time(), 1.5);
}

}  // namespace
}  // namespace engine
