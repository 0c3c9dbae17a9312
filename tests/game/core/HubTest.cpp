/*
 * Boots the real game on a headless engine and checks where a start leads, what a progress reset
 * touches, how damaged or locked storage is treated and how the level screen's actions behave. A
 * test declares its DataDir before its GameWorld, so the engine is gone before the folder. Stored
 * keys and save files are static calls, made here only while a GameWorld is alive. Some tests call
 * one function directly; others load a scene and step frames until the wanted state appears. Scene
 * numbers are build indexes with level_1 at 3, whereas CurrentLevel counts from 0, so scene 4 is
 * level 1.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "GameWorld.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "game/core/LevelUI.h"
#include "game/core/ManagerScene.h"
#include "game/core/SceneChange.h"
#include "game/core/SceneNames.h"
#include "game/progress/LevelsManager.h"
#include "game/progress/PlayerManager.h"
#include "game/progress/SaveCodec.h"
#include "game/progress/SaveFiles.h"
#include "game/progress/ShopManager.h"
#include "game/progress/StoredKeys.h"

using namespace engine;
using gametest::GameWorld;

namespace {

struct RouteCase {
  const char* name;
  int characterCreated;
  int lastLevelOpened;
  int expectedScene;
  int expectedCurrentLevel;  // -1: unchanged
};
class Routing : public ::testing::TestWithParam<RouteCase> {};

// Asks RouteTarget for its answer without loading a scene, so a wrong route shows up apart from
// any fault in loading.
TEST_P(Routing, BootGoesWhereTheStoredKeysSay) {
  gametest::DataDir data;
  GameWorld world(data.path);
  const RouteCase& c = GetParam();
  PlayerPrefs::SetInt(StoredKeys::kCharacterCreated, c.characterCreated);
  PlayerPrefs::SetInt(StoredKeys::kLastLevelOpened, c.lastLevelOpened);
  // Starts at the value the table uses for unchanged, so a route that leaves the out parameter
  // alone can be told from one that writes 0.
  int level = -1;
  EXPECT_EQ(ManagerScene::RouteTarget(3, &level), c.expectedScene);
  EXPECT_EQ(level, c.expectedCurrentLevel);
}
// With no character, a stored 5 still leads to scene 1, so that check outranks the level. Stored
// 0, 1 and 2 lie below the first level and give scene 3 with the level untouched, while 7 is used
// as it is and gives level 7 - 3 = 4.
INSTANTIATE_TEST_SUITE_P(Boot, Routing,
                         ::testing::Values(RouteCase{"no_character", 0, 5, 1, -1}, RouteCase{"last_0", 1, 0, 3, -1},
                                           RouteCase{"last_1", 1, 1, 3, -1}, RouteCase{"last_2", 1, 2, 3, -1},
                                           RouteCase{"last_7", 1, 7, 7, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Boot, AStoredLevelBeyondTheBuildListGoesToTheLastLevel) {
  gametest::DataDir data;
  GameWorld world(data.path);
  // Read from the build list, so adding levels does not break the test. The name check below makes
  // sure the last entry really is a level.
  int last = ManagerScene::LastLevelIndex();
  ASSERT_TRUE(scenes::LevelNumber(world.engine->scenes().NameOf(last)));
  // The first index past the end, then the largest int, which would overflow if the routing added
  // anything to it before comparing.
  for (int stored : {last + 1, 2147483647}) {
    PlayerPrefs::SetInt(StoredKeys::kCharacterCreated, 1);
    PlayerPrefs::SetInt(StoredKeys::kLastLevelOpened, stored);
    int level = -1;
    EXPECT_EQ(ManagerScene::RouteTarget(3, &level), last) << stored;
    EXPECT_EQ(level, last - 3);
  }
}

TEST(Boot, ALevelThatFailsToLoadFallsBackToTheFirstLevel) {
  gametest::DataDir data;
  GameWorld world(data.path);
  ASSERT_TRUE(world.engine->scenes().LoadSceneNow(scenes::kFirstLevel).ok());
  ASSERT_TRUE(world.FramesUntil([&] { return world.level() && world.level()->setUpDone; }));
  log::Capture capture;
  SceneChange::Load(999);
  world.Frames(2);
  // The test began in level_1, so without seeing the loading scene first, the wait below could be
  // met by the level that was already there.
  EXPECT_EQ(world.engine->activeScene().name(), "loading");
  ASSERT_TRUE(world.FramesUntil([&] {
    return world.engine->activeScene().name() == "level_1" && world.level() && world.level()->setUpDone;
  }));
  EXPECT_TRUE(capture.Contains("loading the first level instead of scene 999")) << capture.text;
}

// Writes one valid file of each of the four kinds through the real encoders, so that a file moved
// aside later was moved by a reset and not for being unreadable.
void WriteAllSaveFiles() {
  SaveFiles::Write(SaveFiles::kPlayer, save::EncodePlayerData({}));
  SaveFiles::Write(SaveFiles::kLevels, save::EncodeLevelsData({}));
  SaveFiles::Write(SaveFiles::kColors, save::EncodeColorsData({true}));
  SaveFiles::Write(SaveFiles::kAccessories, save::EncodeAccessorySave({}));
}

// The save files are gone from their places and each is kept aside.
void ExpectMovedAside(const std::string& dir, int count = 4) {
  for (const char* f : {SaveFiles::kPlayer, SaveFiles::kLevels, SaveFiles::kColors, SaveFiles::kAccessories})
    EXPECT_FALSE(files::Exists(SaveFiles::Path(f))) << f;
  int aside = 0;
  // Looks for the marker anywhere in the name, so whatever follows it does not matter, and each
  // match adds 1. The count is exact: a file deleted instead of kept fails the check, and so does
  // an extra copy.
  for (auto& e : std::filesystem::directory_iterator(dir)) aside += e.path().filename().string().find(".pv.damaged-") != std::string::npos;
  EXPECT_EQ(aside, count);
}

// The folder starts empty, so the version and the two login keys read below can only have been
// written by the boot itself.
TEST(Boot, AFreshInstallResetsThenOpensTheCharacterCreator) {
  gametest::DataDir data;
  GameWorld world(data.path);
  ASSERT_TRUE(world.engine->scenes().LoadSceneNow(0).ok());
  ASSERT_TRUE(world.FramesUntil([&] { return world.engine->activeScene().name() == "character_creator"; }, 400));
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kNewVersion), 20);
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kGoogleAutoLogin), 1);
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kFirstGoogleAutoLogin), 1);
  ASSERT_NE(world.hub(), nullptr);
  EXPECT_FALSE(world.hub()->DrawingCanvas->activeSelf()) << "the boot hides the drawing screen";
  EXPECT_EQ(PlayerPrefs::GetString(StoredKeys::kVelmoraID).size(), 36u);
}

TEST(Boot, VersionNineteenWipesProgressButKeepsTheIdentifier) {
  gametest::DataDir data;
  GameWorld world(data.path);
  // The keys go in before scene 0 loads because the boot acts on them. Without a wipe, a created
  // character and stored scene 4 would lead to level_2, so reaching the character creator already
  // shows that progress was cleared.
  PlayerPrefs::SetInt(StoredKeys::kNewVersion, 19);
  PlayerPrefs::SetString(StoredKeys::kVelmoraID, "kept-identifier");
  PlayerPrefs::SetInt(StoredKeys::kCharacterCreated, 1);
  PlayerPrefs::SetInt(StoredKeys::kLastLevelOpened, 4);
  PlayerPrefs::SetInt(StoredKeys::kTotalScore, 900);
  PlayerPrefs::SetInt(StoredKeys::kMusicMuted, 1);
  WriteAllSaveFiles();
  ASSERT_TRUE(world.engine->scenes().LoadSceneNow(0).ok());
  ASSERT_TRUE(world.FramesUntil([&] { return world.engine->activeScene().name() == "character_creator"; }, 400));
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kCharacterCreated), 0);
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kTotalScore), 0);
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kMusicMuted), 1);
  EXPECT_EQ(PlayerPrefs::GetString(StoredKeys::kVelmoraID), "kept-identifier");
  ExpectMovedAside(data.path);
}

// Losing the preferences loses the stored version too, which looks like a fresh install. The boot
// still ends in the character creator, but here the save files must stay in place instead of being
// moved aside.
TEST(Boot, DamagedPreferencesKeepEverySaveFile) {
  gametest::DataDir data;
  {
    GameWorld first(data.path);
    WriteAllSaveFiles();
  }
  // Opening the stream truncates the file, so nothing of the old database is left, and the
  // temporary closes at the end of the statement, before the next engine opens it.
  std::ofstream(data.path + "/prefs.db", std::ios::binary) << std::string(4096, '\x5a');
  log::Capture capture;
  GameWorld world(data.path);
  EXPECT_TRUE(world.engine->prefs().recovered());
  ASSERT_TRUE(world.engine->scenes().LoadSceneNow(0).ok());
  ASSERT_TRUE(world.FramesUntil([&] { return world.engine->activeScene().name() == "character_creator"; }, 400));
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kNewVersion), 20) << "the recovered preferences are current from now on";
  for (const char* f : {SaveFiles::kPlayer, SaveFiles::kLevels, SaveFiles::kColors, SaveFiles::kAccessories})
    EXPECT_TRUE(files::Exists(SaveFiles::Path(f))) << f;
}

TEST(Boot, ARunThatCannotSaveTouchesNoSaveFile) {
  gametest::DataDir data;
  {
    GameWorld first(data.path);
    WriteAllSaveFiles();
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((data.path + "/prefs.db").c_str(), &other), SQLITE_OK);
  // In exclusive locking mode SQLite keeps its file lock after COMMIT until the connection closes.
  // The lock therefore outlasts this call and the engine started below finds the database held.
  // The SELECT relies on the prefs table that the first run created.
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT 1 FROM prefs; COMMIT;", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  std::string player = data.path + SaveFiles::kPlayer;
  std::string before = files::ReadFile(player).value();
  {
    GameWorld world(data.path);
    EXPECT_TRUE(world.engine->prefs().readOnly());
    ASSERT_TRUE(world.engine->scenes().LoadSceneNow(0).ok());
    ASSERT_TRUE(world.FramesUntil([&] { return world.engine->activeScene().name() == "character_creator"; }, 400));
    // A direct write, on top of whatever the boot tried, must also leave the file alone; the byte
    // comparison after the world has closed proves it.
    SaveFiles::Write(SaveFiles::kPlayer, "would replace the player's file");
  }
  // Closed only after the world is gone, so the lock also covers the engine's shutdown.
  sqlite3_close(other);
  EXPECT_EQ(files::ReadFile(player).value(), before);
  for (const char* f : {SaveFiles::kLevels, SaveFiles::kColors, SaveFiles::kAccessories})
    EXPECT_TRUE(files::Exists(data.path + f)) << f;
}

TEST(SaveFile, AboveTheSizeLimitIsDamagedAndNotDecoded) {
  gametest::DataDir data;
  GameWorld world(data.path);
  // One byte over the limit, the smallest size that must be refused.
  std::ofstream(SaveFiles::Path(SaveFiles::kLevels), std::ios::binary) << std::string(SaveFiles::kMaxBytes + 1, '\0');
  bool decoded = false;
  // This decoder would succeed, so an empty result can only come from the size check, and the flag
  // shows that the content was never handed over.
  auto loaded = SaveFiles::Load<int>(SaveFiles::kLevels, [&](std::string_view) -> nrbf::Result<int> {
    decoded = true;
    return 1;
  });
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(decoded);
  EXPECT_FALSE(files::Exists(SaveFiles::Path(SaveFiles::kLevels)));
  ExpectMovedAside(data.path, 1);
}

TEST(Boot, AnExistingPlayerReturnsToTheLastLevelThroughTheLoadingScene) {
  gametest::DataDir data;
  GameWorld world(data.path);
  PlayerPrefs::SetInt(StoredKeys::kNewVersion, 20);
  PlayerPrefs::SetInt(StoredKeys::kCharacterCreated, 1);
  PlayerPrefs::SetInt(StoredKeys::kLastLevelOpened, 4);
  ASSERT_TRUE(world.engine->scenes().LoadSceneNow(0).ok());
  bool sawLoading = false;
  ASSERT_TRUE(world.FramesUntil([&] {
    // Latched with |= because the loading scene is gone again by the time the wait ends.
    sawLoading |= world.engine->activeScene().name() == "loading";
    return world.level() && world.level()->setUpDone;
  }));
  EXPECT_TRUE(sawLoading);
  EXPECT_EQ(world.engine->activeScene().name(), "level_2");
  EXPECT_EQ(world.hub()->CurrentLevel, 1);
  EXPECT_EQ(world.hub()->LevelState, "drawing");
  EXPECT_TRUE(world.hub()->LevelLoaded);
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kLastLevelOpened), 4);
}

TEST(Hub, ASecondHubDestroysItselfAndTheFirstStays) {
  gametest::DataDir data;
  GameWorld world(data.path);
  world.EnterLevel(3);
  GameManager* first = world.hub();
  auto prefab = Prefab::Load("prefabs/Hub.json");
  ASSERT_TRUE(prefab.ok());
  // The Ref turns false once its object is destroyed, so it can be tested after the frames in
  // which the second hub removes itself.
  Ref<GameObject> second = Instantiate(prefab.value());
  world.Frames(2);
  EXPECT_FALSE(second);
  EXPECT_EQ(world.hub(), first);
}

TEST(Hub, ProgressResetTouchesExactlyTheResetKeysAndTheFourFiles) {
  gametest::DataDir data;
  GameWorld world(data.path);
  // Gives every key in the table a value other than its reset value, by type, so a key the reset
  // skips is noticed.
  for (const auto& e : kProgressReset) {
    if (std::holds_alternative<int>(e.Value)) PlayerPrefs::SetInt(e.Key, 7);
    else if (std::holds_alternative<float>(e.Value)) PlayerPrefs::SetFloat(e.Key, 7.5f);
    else PlayerPrefs::SetString(e.Key, "x");
  }
  // Three keys outside the table, which the reset must leave as they are.
  PlayerPrefs::SetString(StoredKeys::kVelmoraID, "id");
  PlayerPrefs::SetInt(StoredKeys::kAchRookie, 1);
  PlayerPrefs::SetInt(StoredKeys::kNewVersion, 20);
  WriteAllSaveFiles();
  GameManager::ResetProgress();
  // The fallbacks -1 and "unset" differ from the reset values, so a key that was merely deleted
  // fails: the reset has to store 0 or an empty string.
  for (const auto& e : kProgressReset) {
    if (std::holds_alternative<int>(e.Value)) EXPECT_EQ(PlayerPrefs::GetInt(e.Key, -1), 0) << e.Key;
    else if (std::holds_alternative<float>(e.Value)) EXPECT_EQ(PlayerPrefs::GetFloat(e.Key, -1), 0.0f) << e.Key;
    else EXPECT_EQ(PlayerPrefs::GetString(e.Key, "unset"), "") << e.Key;
  }
  EXPECT_EQ(PlayerPrefs::GetString(StoredKeys::kVelmoraID), "id");
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kAchRookie), 1);
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kNewVersion), 20);
  ExpectMovedAside(data.path);
}

TEST(Hub, HandlersAreGatedByThePressAreas) {
  gametest::DataDir data;
  GameWorld world(data.path);
  world.EnterLevel(3);
  GameManager& gm = *world.hub();
  gm.PlayTouchDetect->SetActive(false);
  world.Feed([](Input& in) { in.PressAction("Continue"); });
  world.Frames();
  // Releases the action so that the second press below is a new press and not one still held down.
  world.Feed([](Input& in) { in.ReleaseAction("Continue"); });
  world.Frames();
  EXPECT_EQ(gm.LevelState, "drawing") << "no press area, no Play";
  gm.PlayTouchDetect->SetActive(true);
  world.Feed([](Input& in) { in.PressAction("Continue"); });
  world.Frames();
  EXPECT_EQ(gm.LevelState, "playing");
}

TEST(LevelScreen, PlayAddsTheLeftoverInkToTheScoreOnce) {
  gametest::DataDir data;
  GameWorld world(data.path);
  world.EnterLevel(3);
  LevelManager& lm = *world.level();
  // Leaves exactly 50 units. Play is then called twice, and a second award would make the score
  // 100.
  lm.ink.Charge(lm.ink.stock() - 50);
  world.hub()->_lui->Play();
  world.hub()->_lui->Play();
  EXPECT_EQ(lm.Score, 50);
  EXPECT_EQ(world.hub()->LevelState, "playing");
  EXPECT_TRUE(lm.CameraFollow);
}

TEST(LevelScreen, PauseAndResumeKeepTheTimeScale) {
  gametest::DataDir data;
  GameWorld world(data.path);
  world.EnterLevel(3);
  // A scale other than 1 shows that Resume restores the earlier value and not a fixed one. The
  // second Pause comes while the scale is already 0; if it stored that 0, the 0.5 would be lost.
  Time::SetTimeScale(0.5f);
  world.hub()->_lui->Pause();
  EXPECT_EQ(Time::timeScale(), 0.0f);
  world.hub()->_lui->Pause();
  world.hub()->_lui->Resume();
  EXPECT_EQ(Time::timeScale(), 0.5f);
}

TEST(LevelScreen, LoadSceneNumOutsideTheBuildWarnsAndStays) {
  gametest::DataDir data;
  GameWorld world(data.path);
  world.EnterLevel(3);
  log::Capture capture;
  // -1 and the scene count are the nearest values outside the valid range on either side. The two
  // frames afterwards give a wrongly accepted load time to show.
  world.hub()->_lui->LoadSceneNum(-1);
  world.hub()->_lui->LoadSceneNum(world.engine->scenes().sceneCountInBuildSettings());
  world.Frames(2);
  EXPECT_TRUE(capture.Contains("Can't load scene num -1"));
  EXPECT_EQ(world.engine->activeScene().name(), "level_1");
}

TEST(LevelScreen, LoadLevelMinusOneGoesToTheNextLevel) {
  gametest::DataDir data;
  GameWorld world(data.path);
  world.EnterLevel(3);
  world.hub()->_lui->LoadLevel(-1);
  // The level number changes at once, before the new scene has loaded, which is why it is checked
  // ahead of the wait.
  EXPECT_EQ(world.hub()->CurrentLevel, 1);
  ASSERT_TRUE(world.FramesUntil([&] { return world.engine->activeScene().name() == "level_2" && world.level() && world.level()->setUpDone; }));
  EXPECT_EQ(world.hub()->LevelState, "drawing");
}

TEST(SaveFilesDamaged, AreMovedAsideAndDefaultsApply) {
  gametest::DataDir data;
  {
    std::ofstream(data.path + "/LevelsData.pv") << "not a save file";
    // The length is passed because the data begins with a zero byte; built from the pointer alone,
    // the string would be empty.
    std::ofstream(data.path + "/PlayerData.pv") << std::string("\0\1\0\0\0\xff", 6);
  }
  GameWorld world(data.path);
  log::Capture capture;
  world.EnterLevel(3);
  EXPECT_TRUE(capture.Contains("cannot be read"));
  EXPECT_EQ(world.hub()->_pm->PlayerColor, "red1");
  int aside = 0;
  for (auto& e : std::filesystem::directory_iterator(data.path)) aside += e.path().filename().string().find(".damaged-") != std::string::npos;
  // Only the two files written above exist, so the other two kinds add nothing to the count.
  EXPECT_EQ(aside, 2);
}

}  // namespace
