// The effect table, the impact families with their cooldowns and the sound toggle, on the real hub
// in a level (headless: the silent backend keeps the clips' timing).
#include <gtest/gtest.h>

#include "engine/audio/EffectsSource.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "game/audio/SoundManager.h"
#include "game/core/LevelUI.h"
#include "game/progress/StoredKeys.h"
#include "tests/game/core/GameWorld.h"

using namespace engine;
using gametest::EffectsPlayed;

namespace {

// data is declared before world because members are built in that order and world needs data.path;
// world is then destroyed first. Each test gets its own pair and starts inside level 3.
struct Sounds : ::testing::Test {
  gametest::DataDir data;
  gametest::GameWorld world{data.path};
  void SetUp() override { world.EnterLevel(3); }
  SoundManager& som() { return *world.hub()->_som; }
  // Which variant an impact plays is drawn at run time, so tests add up the clips numbered 1 to 3.
  // The flag arrays count from 0: clip 1 belongs to flag 0.
  int Family(const char* prefix) {
    int n = 0;
    for (int i = 1; i <= 3; ++i) n += EffectsPlayed(prefix + std::to_string(i));
    return n;
  }
  std::string SoundIcon(int i) { return world.hub()->SoundIcons.at(i)->GetComponent<Image>()->sprite; }
};

TEST_F(Sounds, EveryNamedEffectIsInTheTableAndPlays) {
  const char* names[] = {"UISFX",    "WinSFX",   "PurchaseSFX", "SelectSFX", "DeniedSFX", "TrickDoneSFX",
                         "PickupSFX", "SpikesSFX", "BumpSFX1",   "BumpSFX2",  "BumpSFX3",  "ColSFX1",
                         "ColSFX2",  "ColSFX3",  "CrackSFX1",   "CrackSFX2", "CrackSFX3"};
  log::Capture log;
  for (const char* name : names) {
    int before = EffectsPlayed(name);
    som().PlaySfx(name);
    EXPECT_EQ(EffectsPlayed(name), before + 1) << name;
  }
  EXPECT_FALSE(log.Contains("Sound not found")) << log.text;
}

TEST_F(Sounds, UnknownNameWarnsAndPlaysNothing) {
  log::Capture log;
  som().PlaySfx("NoSuchSFX");
  EXPECT_TRUE(log.Contains("Sound not found"));
  EXPECT_EQ(som().SoundAudioSource->PlayingCount(), 0);
}

TEST_F(Sounds, MutedPlaysNothingAndLogsNothing) {
  // The key is written straight to the preferences, without the toggle, and the next play already
  // obeys it. The unknown name stays unlogged too, so muting has to be tested before that warning.
  PlayerPrefs::SetInt(StoredKeys::kSoundMuted, 1);
  log::Capture log;
  for (const char* name : {"UISFX", "NoSuchSFX"}) som().PlaySfx(name);
  som().PlayBumpSfx(1);
  EXPECT_EQ(EffectsPlayed("UISFX"), 0);
  EXPECT_EQ(Family("BumpSFX"), 0);
  EXPECT_EQ(log.text, "");
}

// A table volume sets the scale; an entry with -1 then plays at whatever scale was set last.
TEST_F(Sounds, VolumeScaleKeepsTheValueLastSet) {
  som().VolumeScale = 0.3f;
  som().PlaySfx("BumpSFX1");  // -1 in the table
  EXPECT_FLOAT_EQ(som().VolumeScale, 0.3f);
  som().PlaySfx("UISFX");  // carries its own volume
  EXPECT_FLOAT_EQ(som().VolumeScale, 0.7f);
  som().PlaySfx("BumpSFX2");
  EXPECT_FLOAT_EQ(som().VolumeScale, 0.7f);
  log::Capture log;
  som().VolumeScale = 0;
  som().PlaySfx("BumpSFX3");
  EXPECT_TRUE(log.Contains("Volume scale = 0"));
}

TEST_F(Sounds, SameVariantPileUpPlaysOnceDifferentVariantsBoth) {
  // 30 bumps in one frame: each variant at most once, whichever were drawn.
  for (int i = 0; i < 30; ++i) som().PlayBumpSfx(0.5f);
  // No frame passes between the draws, so no cooldown runs out. At most one play per clip and a
  // sum of 3 together mean exactly one play of each. With even draws, 30 of them miss a variant
  // about once in 64,000 runs.
  int variants = 0;
  for (int i = 1; i <= 3; ++i) {
    EXPECT_LE(EffectsPlayed("BumpSFX" + std::to_string(i)), 1);
    variants += EffectsPlayed("BumpSFX" + std::to_string(i));
  }
  EXPECT_EQ(variants, 3) << "30 draws reach every variant";
  for (bool cooling : som().CantBump) EXPECT_TRUE(cooling);
  // The 0.5 passed to the impacts does not end up here; it belongs to the single play.
  EXPECT_FLOAT_EQ(som().VolumeScale, 1.0f);
  for (int i = 0; i < 30; ++i) som().PlayColSfx(0.5f);
  EXPECT_EQ(Family("ColSFX"), 3);
}

// One row per impact family: the clip name without its number, the play method, the flag array it
// sets and how long a flag stays set. Member pointers let a single test body serve all the
// families.
struct Cooldown {
  const char* family;
  void (SoundManager::*play)(float);
  std::array<bool, 3> SoundManager::*flags;
  float seconds;
};

class Cooldowns : public Sounds, public ::testing::WithParamInterface<Cooldown> {};

TEST_P(Cooldowns, AVariantSoundsAgainAfterItsCooldown) {
  const Cooldown& c = GetParam();
  (som().*c.play)(1);
  // One impact in a fresh world sets one flag, whose index tells the variant drawn. With none set,
  // n stays -1 and the assertion stops the test before it is used as an index.
  int n = -1;
  for (int i = 0; i < 3; ++i)
    if ((som().*c.flags)[i]) n = i;
  ASSERT_GE(n, 0);
  const double from = Time::time();
  ASSERT_TRUE(world.FramesUntil([&] { return !(som().*c.flags)[n]; }, 60));
  // Flags are looked at once per frame of 1/60 s, so the measured time may be off by up to a
  // frame; 1e-6 absorbs rounding.
  EXPECT_NEAR(Time::time() - from, c.seconds, 1.0 / 60 + 1e-6);
  // Now free again: drawing until that variant comes up plays it a second time.
  const std::string name = c.family + std::to_string(n + 1);
  // One draw per frame; other variants may sound meanwhile. This clip's count stood at 1 after the
  // first impact, so 2 means it has played again.
  ASSERT_TRUE(world.FramesUntil(
      [&] {
        (som().*c.play)(1);
        return EffectsPlayed(name) == 2;
      },
      200));
}

INSTANTIATE_TEST_SUITE_P(Families, Cooldowns,
                         ::testing::Values(Cooldown{"BumpSFX", &SoundManager::PlayBumpSfx, &SoundManager::CantBump, 0.2f},
                                           Cooldown{"ColSFX", &SoundManager::PlayColSfx, &SoundManager::CantCol, 0.2f},
                                           Cooldown{"CrackSFX", &SoundManager::PlayCrackSfx, &SoundManager::CantCrack,
                                                    0.05f}),
                         [](const auto& info) { return std::string(info.param.family); });

TEST_F(Sounds, CrackVariantIsFreeAgainAfterAFiftiethSecondOnly) {
  som().PlayCrackSfx(1);
  // Two frames fall short of the 0.05 s cooldown and four exceed it. Checking after three, exactly
  // 0.05 s, would leave the result to rounding.
  world.Frames(2);  // 0.033 s
  int cooling = 0;
  for (bool c : som().CantCrack) cooling += c;
  EXPECT_EQ(cooling, 1);
  world.Frames(2);  // 0.067 s
  for (bool c : som().CantCrack) EXPECT_FALSE(c);
}

TEST_F(Sounds, ImpactVolumesAreClampedAndBadVariantsRefused) {
  auto* silent = dynamic_cast<SilentAudioBackend*>(&AudioModule::Current()->backend());
  ASSERT_NE(silent, nullptr);
  // Finds the drawn variant by its play count, so a family should have played just once when this
  // is asked. The -1 for no play lies outside 0..1 and cannot pass for a clamped volume.
  auto lastVolume = [&](const char* family) {
    for (int i = 1; i <= 3; ++i)
      if (EffectsPlayed(family + std::to_string(i))) return silent->LastStartedVolume(family + std::to_string(i));
    return -1.0f;
  };
  som().PlayBumpSfx(2.11f);  // a measured hard hit: full volume, no more
  som().PlayColSfx(-0.3f);   // below the threshold: silent
  EXPECT_FLOAT_EQ(lastVolume("BumpSFX"), 1.0f);
  // 0 rather than -1 shows that the clip was started at zero volume, not skipped.
  EXPECT_FLOAT_EQ(lastVolume("ColSFX"), 0.0f);
  som().PlayCrackSfx(0.4f);
  EXPECT_FLOAT_EQ(lastVolume("CrackSFX"), 0.4f);
  log::Capture log;
  som().ResetBumpSFX(0.2f, 3);
  som().ResetCrackSFX(0.2f, -1);
  EXPECT_TRUE(log.Contains("variant 3 is not 0, 1 or 2"));
  EXPECT_TRUE(log.Contains("variant -1 is not 0, 1 or 2"));
}

TEST_F(Sounds, DismountSilencesEveryBumpForAFifthOfASecond) {
  world.hub()->_lui->Play();
  world.Frames(3);
  const int before = EffectsPlayed("BumpSFX1");
  world.hub()->_lui->Dismount();
  const int afterDismount = Family("BumpSFX");
  EXPECT_EQ(EffectsPlayed("BumpSFX1"), before + 1) << "the dismount's own thud";
  // Five tries a frame for 11 frames must add nothing. Two more frames make 13, or 0.217 s, just
  // past 0.2 s; flags that are clear by then also show that refused tries do not restart the
  // cooldown.
  for (int i = 0; i < 11; ++i) {  // 0.18 s
    for (int k = 0; k < 5; ++k) som().PlayBumpSfx(1);
    world.Frames();
  }
  EXPECT_EQ(Family("BumpSFX"), afterDismount);
  world.Frames(2);
  for (bool c : som().CantBump) EXPECT_FALSE(c);
}

TEST_F(Sounds, ToggleStoresTheKeyFollowsTheIconsAndConfirmsOnlyWhenSwitchedOn) {
  ASSERT_EQ(world.hub()->SoundIcons.size(), 2u);
  EXPECT_EQ(SoundIcon(0), "sprites/ui/icons/sound_on.svg");
  som().MuteOrUnmuteSound();
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kSoundMuted), 1);
  EXPECT_TRUE(som().SoundAudioSource->IsPaused());
  EXPECT_EQ(EffectsPlayed("UISFX"), 0) << "switching off plays nothing";
  for (int i : {0, 1}) EXPECT_EQ(SoundIcon(i), "sprites/ui/icons/sound_off.svg");
  som().MuteOrUnmuteSound();
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kSoundMuted), 0);
  EXPECT_FALSE(som().SoundAudioSource->IsPaused());
  EXPECT_EQ(EffectsPlayed("UISFX"), 1) << "switching on confirms";
  for (int i : {0, 1}) EXPECT_EQ(SoundIcon(i), "sprites/ui/icons/sound_on.svg");
}

// Needs two worlds in turn on one data directory, hence no fixture. The inner scope destroys the
// first, which stored both mute keys, before the second is built and has to find them while
// starting.
TEST(SoundStart, AStoredMuteHoldsTheSourceAndShowsTheOffIcon) {
  gametest::DataDir data;
  {
    gametest::GameWorld first{data.path};
    PlayerPrefs::SetInt(StoredKeys::kSoundMuted, 1);
    PlayerPrefs::SetInt(StoredKeys::kMusicMuted, 1);
    first.Frames();
  }
  gametest::GameWorld world{data.path};
  world.EnterLevel(3);
  EXPECT_TRUE(world.hub()->_som->SoundAudioSource->IsPaused());
  for (auto& icon : world.hub()->SoundIcons)
    EXPECT_EQ(icon->GetComponent<Image>()->sprite, "sprites/ui/icons/sound_off.svg");
  for (auto& icon : world.hub()->MusicIcons)
    EXPECT_EQ(icon->GetComponent<Image>()->sprite, "sprites/ui/icons/music_off.svg");
}

}  // namespace
