// Playlists, song changes with their per-frame fades, the final level's song and the music toggle,
// on the real hub in a level (headless: songs are only measured, so they start at once and end on
// time).
#include <gtest/gtest.h>

#include "engine/audio/AudioModule.h"
#include "engine/audio/MusicSource.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Image.h"
#include "game/audio/MusicManager.h"
#include "game/progress/StoredKeys.h"
#include "tests/game/core/GameWorld.h"

using namespace engine;
using gametest::EffectsPlayed;

namespace {

struct Music : ::testing::Test {
  gametest::DataDir data;
  gametest::GameWorld world{data.path};
  void SetUp() override { world.EnterLevel(3); }
  MusicManager& mm() { return *world.hub()->_mm; }
  MusicSource& source() { return *mm().MusicAudioSource; }
  std::string Playing() { return mm().PlayingSongName(); }
  // Waits for the next song to start on the source (another one, or the same again from its
  // start), then for its fade-in to end.
  std::string NextSong() {
    const std::string before = Playing();
    double last = source().Time();
    EXPECT_TRUE(world.FramesUntil(
        [&] {
          const double now = source().Time();
          const bool restarted = now < last || (!before.empty() && !source().IsPlaying() && now == 0);
          last = now;
          return Playing() != before || (restarted && source().IsPlaying());
        },
        200));
    EXPECT_TRUE(world.FramesUntil([&] { return source().Volume() == mm().CurrentVolume && source().Time() > 0; }, 200));
    return Playing();
  }
  // Lets the song on the source run to its end.
  void EndSong() { source().SetTime(source().Clip()->LengthSeconds() - 0.05); }
  void UsePlaylist(std::vector<std::string> clips, float volume = 0.5f) {
    SongsArray list;
    list.ArrayName = "test";
    for (auto& c : clips) list.AllSongs.push_back({c, volume});
    auto arrays = mm().AllSongsArrays;
    arrays.push_back(list);
    mm().SetSongsArrays(arrays);
    mm().ChangeMusicArray("test");
  }
};

TEST_F(Music, TheFirstLevelStartsTheGameplayListWithFades) {
  EXPECT_TRUE(mm().MusicStarted);
  EXPECT_EQ(mm().CurrentArrayName, "gameplay");
  // The source starts at full volume with nothing on it: 40 frames down, then a gameplay song comes up.
  ASSERT_TRUE(world.FramesUntil([&] { return source().IsPlaying(); }, 60));
  int frames = 0;
  ASSERT_TRUE(world.FramesUntil(
      [&] {
        ++frames;
        return source().Volume() == mm().CurrentVolume;
      },
      60));
  EXPECT_NEAR(frames, 20, 1) << "0.5 at 0.025 a frame";
  EXPECT_FLOAT_EQ(mm().CurrentVolume, 0.5f);
  const std::vector<std::string> gameplay = {"SunnyRide", "ChalkLines", "RollingHills", "ScoreboardSong"};
  EXPECT_NE(std::find(gameplay.begin(), gameplay.end(), Playing()), gameplay.end()) << Playing();
}

TEST_F(Music, SwitchingToTheCurrentListChangesNothingAndAnUnknownOneWarns) {
  world.Frames(90);
  const std::string song = Playing();
  const double at = source().Time();
  mm().ChangeMusicArray("gameplay");
  log::Capture log;
  mm().ChangeMusicArray("disco");
  EXPECT_TRUE(log.Contains("Songs array 'disco' doesn't exist"));
  world.Frames(30);
  EXPECT_EQ(Playing(), song);
  EXPECT_GT(source().Time(), at);
  EXPECT_FLOAT_EQ(source().Volume(), mm().CurrentVolume);
  EXPECT_EQ(mm().CurrentArrayName, "gameplay");
}

TEST_F(Music, TwoSongsAlternate) {
  UsePlaylist({"songs/QuietWorkshop", "songs/EveningPaper"});
  std::vector<std::string> heard;
  for (int i = 0; i < 4; ++i) {
    heard.push_back(NextSong());
    EndSong();
  }
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_NE(heard[0], heard[1]);
  EXPECT_EQ(heard[0], heard[2]);
  EXPECT_EQ(heard[1], heard[3]);
}

TEST_F(Music, ASingleSongPlaysAgain) {
  UsePlaylist({"songs/QuietWorkshop"});
  EXPECT_EQ(NextSong(), "QuietWorkshop");
  EndSong();
  ASSERT_TRUE(world.FramesUntil([&] { return !source().IsPlaying(); }, 10));
  ASSERT_TRUE(world.FramesUntil([&] { return source().IsPlaying(); }, 100)) << "the song starts again";
  EXPECT_EQ(Playing(), "QuietWorkshop");
}

// Muted, songs are still chosen and set, but wait paused: a paused song is not an ended one, so the
// music does not move on every few frames; switching the music on resumes that very song.
TEST_F(Music, MutedSongsWaitPausedAndResumeWhenSwitchedOn) {
  PlayerPrefs::SetInt(StoredKeys::kMusicMuted, 1);
  UsePlaylist({"songs/QuietWorkshop", "songs/EveningPaper"});
  ASSERT_TRUE(world.FramesUntil([&] { return source().IsPaused(); }, 100));
  const std::string song = Playing();
  EXPECT_FLOAT_EQ(source().Volume(), mm().CurrentVolume) << "muted fades jump to their end";
  world.Frames(600);
  EXPECT_EQ(Playing(), song);
  EXPECT_TRUE(source().IsPaused());
  EXPECT_DOUBLE_EQ(source().Time(), 0.0);

  mm().MuteOrUnmuteMusic();
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kMusicMuted), 0);
  EXPECT_TRUE(source().IsPlaying());
  EXPECT_EQ(Playing(), song);
  world.Frames(10);
  EXPECT_GT(source().Time(), 0.1);
}

TEST_F(Music, ToggleConfirmsBothWaysAndTheIconsFollow) {
  ASSERT_EQ(world.hub()->MusicIcons.size(), 2u);
  auto icon = [&](int i) { return world.hub()->MusicIcons[i]->GetComponent<Image>()->sprite; };
  EXPECT_EQ(icon(0), "sprites/ui/icons/music_on.svg");
  world.Frames(90);
  mm().MuteOrUnmuteMusic();
  EXPECT_EQ(EffectsPlayed("UISFX"), 1);
  EXPECT_TRUE(source().IsPaused());
  for (int i : {0, 1}) EXPECT_EQ(icon(i), "sprites/ui/icons/music_off.svg");
  mm().MuteOrUnmuteMusic();
  EXPECT_EQ(EffectsPlayed("UISFX"), 2);
  EXPECT_TRUE(source().IsPlaying());
  for (int i : {0, 1}) EXPECT_EQ(icon(i), "sprites/ui/icons/music_on.svg");
}

TEST_F(Music, TheFinalLevelSongInterruptsOnceThenTheListGoesOn) {
  world.Frames(90);
  mm().FinalLevelStarted = true;
  mm().StartFinalLevelMusic();
  EXPECT_EQ(NextSong(), "ScoreboardSong");
  EXPECT_TRUE(mm().FinalLevelStarted);
  EndSong();
  const std::string next = NextSong();
  EXPECT_NE(next, "ScoreboardSong");
  EXPECT_FALSE(mm().FinalLevelStarted) << "cleared by the next normal choice";
}

TEST_F(Music, VolumesOutsideZeroToOneAreClampedWithAWarning) {
  log::Capture log;
  UsePlaylist({"songs/QuietWorkshop", "songs/EveningPaper"}, 1.5f);
  EXPECT_TRUE(log.Contains("outside 0..1"));
  EXPECT_EQ(NextSong().empty(), false) << "the fade-in reaches the song's volume";
  EXPECT_FLOAT_EQ(source().Volume(), 1.0f);
  UsePlaylist({"songs/QuietWorkshop"}, -0.5f);
  EXPECT_FLOAT_EQ(mm().AllSongsArrays.back().AllSongs[0].Volume, 0.0f);
}

// The main menu's call: the song playing goes on, the following ones come from the new list.
TEST_F(Music, ContinuingWithAnotherListKeepsTheSongPlaying) {
  const std::string first = NextSong();
  mm().ContinueWithArray("menu");
  world.Frames(30);
  EXPECT_EQ(Playing(), first);
  EndSong();
  const std::string next = NextSong();
  EXPECT_TRUE(next == "QuietWorkshop" || next == "EveningPaper") << next;
}

}  // namespace
