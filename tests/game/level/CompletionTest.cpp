/*
 * Checks what closing a level run does: stars, best time and score, posted results, the accessory
 * drop and the choice between completed and ending screen, with helpers for time text, popup
 * choice and the run report. Most tests build a bare level, set LevelState to "completed" by hand,
 * move StartTime back to give the run a length, and call GameOver directly. They then read the
 * level record, the stored preferences and the canvas objects. The Finish tests go through the
 * chest prefab and step frames instead. Records, thresholds and StartTime must be set before
 * GameOver, which reads them when it is called.
 */
#include <gtest/gtest.h>

#include "LevelWorld.h"
#include "engine/http/HttpModule.h"
#include "engine/core/Prefs.h"
#include "engine/core/Report.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/core/LevelUI.h"
#include "game/level/Finish.h"
#include "game/level/PopupChance.h"
#include "game/progress/Catalogues.h"
#include "game/progress/PlayerManager.h"
#include "game/progress/ShopManager.h"
#include "game/progress/StoredKeys.h"
#include "protocol/FormCodec.h"
#include "tests/game/online/StatsTestServer.h"

using namespace engine;
using leveltest::LevelWorld;

namespace {

std::string TextOf(GameObject* o) { return o && o->GetComponent<Text>() ? o->GetComponent<Text>()->text : "<none>"; }
// Reads the object's own flag, not its parents', and counts null as inactive.
bool Active(GameObject* o) { return o && o->activeSelf(); }

// Level results reach a statistics stand-in on 127.0.0.1.
void ConnectStats(LevelWorld& world, const gametest::StatsTestServer& stats) {
  stats.Use(*world.engine);
  // PostedTables reads HttpModule::Current(), so a test has to connect before it asks for posted
  // tables.
  world.engine->AddModule(std::make_unique<HttpModule>());
}
// The tables of the level results posted so far, once every request in flight was answered.
std::vector<std::string> PostedTables(LevelWorld& world, const gametest::StatsTestServer& stats) {
  // Steps frames until no request is active, so a post started by GameOver has arrived before the
  // server's list is read. EXPECT is used because a fatal ASSERT cannot return from a function
  // that has a result.
  EXPECT_TRUE(gametest::FramesUntilAnswered(*world.engine, [] { return HttpModule::Current()->ActiveCount() == 0; }));
  std::vector<std::string> tables;
  // A body that does not decode counts as an empty form and adds no table. value_or returns by
  // value, so the inner loop keeps the decoded fields alive while it runs.
  for (const auto& request : stats.Requests("/stats/write"))
    for (const auto& [name, value] : stats::DecodeForm(request.body).value_or(stats::FormFields{}))
      if (name == "TablePOST") tables.push_back(value);
  return tables;
}

TEST(FloatToTimeString, CutsHundredthsAndKeepsTwoDigitMinutes) {
  struct Case {
    float time;
    const char* text;
  };
  // Hundredths are cut, not rounded: 59.999 stays 00:59.99. Yet 4.2f and 3.1f, which as floats lie
  // slightly below 4.2 and 3.1, must still give .20 and .10, so simply truncating the stored value
  // is not enough. Minutes never roll over into hours: 3600 s is 60:00.00, and 6000.25 s needs
  // three minute digits.
  for (Case c : {Case{0, "00:00.00"}, Case{75.5f, "01:15.50"}, Case{59.999f, "00:59.99"}, Case{0.999f, "00:00.99"},
                 Case{3600, "60:00.00"}, Case{6000.25f, "100:00.25"}, Case{61.25f, "01:01.25"},
                 Case{4.2f, "00:04.20"}, Case{3.1f, "00:03.10"}, Case{20.25f, "00:20.25"}, Case{0.99999f, "00:00.99"}})
    EXPECT_EQ(LevelManager::FloatToTimeString(c.time), c.text) << c.time;
}

// With three candidates a slot is 40 / 3 = 13 values wide: 0-12, 13-25 and 26-38. The remainder,
// 39, picks nothing, just like values beyond the forty.
TEST(PopupChance, EachCandidateGetsAnEqualSlotOfFortyValues) {
  std::vector<std::string> three = {"social", "share", "rate"};
  struct Case {
    int r;
    const char* kind;  // nullptr: none
  };
  for (Case c : {Case{0, "social"}, Case{12, "social"}, Case{13, "share"}, Case{25, "share"}, Case{26, "rate"},
                 Case{38, "rate"}, Case{39, nullptr}, Case{100, nullptr}}) {
    auto chosen = ChoosePopup(three, c.r);
    if (c.kind) EXPECT_EQ(chosen.value_or("<none>"), c.kind) << c.r;
    else EXPECT_FALSE(chosen) << c.r;
  }
  // A single candidate owns the whole range 0-39, so 40 is the first value without a popup. An
  // empty list must give none even for 0, where there is no slot width to compute.
  EXPECT_EQ(ChoosePopup({"mobile"}, 39).value_or(""), "mobile");
  EXPECT_FALSE(ChoosePopup({"mobile"}, 40));
  EXPECT_FALSE(ChoosePopup({}, 0));
}

TEST(PopupChance, CandidatesFollowThePlatformAndCountCooldownsDown) {
  leveltest::DataDir data;
  LevelWorld world(data.path);
  world.NewScene();
  world.MakeLevel();
  GameManager& gm = *world.hub();

  gm.platform = "linux";
  PlayerPrefs::SetInt(StoredKeys::kMobileAd, 2);
  // A stored kMobileAd of 2 still offers "mobile" while 3 does not, and a kSocial of 1 takes
  // "social" out.
  EXPECT_EQ(PopupCandidates(gm), (std::vector<std::string>{"social", "mobile"}));
  PlayerPrefs::SetInt(StoredKeys::kMobileAd, 3);
  PlayerPrefs::SetInt(StoredKeys::kSocial, 1);
  EXPECT_TRUE(PopupCandidates(gm).empty());

  gm.platform = "android";
  gm.FacebookConnected = true;
  PlayerPrefs::SetInt(StoredKeys::kShareCooldown, 1);
  PlayerPrefs::SetInt(StoredKeys::kRateCooldown, 0);
  // Asking for the candidates also writes: a share cooldown of 1 leaves "share" out of this call
  // and is stored as 0, so the next call offers it. An extra call here would therefore change the
  // results below.
  EXPECT_EQ(PopupCandidates(gm), (std::vector<std::string>{"rate"})) << "share waits one more completion";
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kShareCooldown), 0);
  PlayerPrefs::SetInt(StoredKeys::kRate, 1);
  EXPECT_EQ(PopupCandidates(gm), (std::vector<std::string>{"share"}));
}

// A level whose run was started `runSeconds` of game time ago, ready for GameOver.
class Completion : public ::testing::Test {
 protected:
  // The statistics server is connected before the scene and level exist. A failed ASSERT here
  // keeps the test body from running, so tests may use lm without checking it.
  void SetUp() override {
    ConnectStats(world, stats);
    world.NewScene();
    lm = world.MakeLevel();
    ASSERT_NE(lm, nullptr);
    world.hub()->LevelState = "completed";
  }
  // Sets the run up so that GameOver, called this frame, measures exactly the same time as `t`.
  float StartRunAgo(float seconds) {
    // The difference is taken again instead of returning `seconds`, because rounding in StartTime
    // can change its last bits. The result holds only for the current frame, since the next one
    // moves the clock on.
    lm->StartTime = Time::time() - seconds;
    return Time::time() - lm->StartTime;
  }
  GameObject* Star(int i) { return world.Completed("LeftSide/ScoreBlock/StarsHolder")->GetChild(i); }

  // Member order matters: data must exist before world takes its path, and world is destroyed
  // first, while the server and the directory are still there.
  leveltest::DataDir data;
  gametest::StatsTestServer stats;
  LevelWorld world{data.path};
  LevelManager* lm = nullptr;
};

TEST_F(Completion, StarsLightByPickupsInTurnAndMissedOnesShowTheHint) {
  lm->Star1Threshold = 2;
  lm->Star2Threshold = 4;
  lm->Star3Threshold = 6;
  // Five pickups reach the thresholds 2 and 4 but not 6, so two stars light and the hint shows.
  world.record().ConfirmedPickups = 5;
  StartRunAgo(10);
  lm->GameOver();
  EXPECT_TRUE(Active(world.hub()->CompletedCanvas.get()));
  GameObject* info = world.Completed("LeftSide/ScoreBlock/Info");
  EXPECT_TRUE(Active(info));
  EXPECT_EQ(TextOf(info), "PICK UP MORE COLLECTABLES");
  float start = Time::realtimeSinceStartup();
  world.Frames();
  EXPECT_TRUE(Active(Star(0))) << "the first star lights in the next frame";
  EXPECT_FALSE(Active(Star(1)));
  ASSERT_TRUE(world.FramesUntil([&] { return Active(Star(1)); }, 120));
  // The second star is due a quarter of a second after GameOver, give or take one and a half
  // frames at 60 per second.
  EXPECT_NEAR(Time::realtimeSinceStartup() - start, 0.25f, 1.5f / 60);
  // Another 60 frames is far longer than the gap between the first two stars, so a third star
  // would have lit by now.
  world.Frames(60);
  EXPECT_FALSE(Active(Star(2)));
}

// A threshold of 0 is already met by 0 pickups, so no star counts as missed and the hint stays
// hidden.
TEST_F(Completion, ZeroThresholdsGiveThreeStarsWithoutPickups) {
  lm->Star1Threshold = lm->Star2Threshold = lm->Star3Threshold = 0;
  world.record().ConfirmedPickups = 0;
  StartRunAgo(3);
  lm->GameOver();
  world.Frames(60);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Active(Star(i))) << i;
  EXPECT_FALSE(Active(world.Completed("LeftSide/ScoreBlock/Info")));
}

TEST_F(Completion, FirstCompletionRecordsTheTimeAsBestEvenWithALowerScore) {
  Level& rec = world.record();
  rec.BestScore = 1000;
  // A BestTime of 0 means no time recorded yet, so 75.5 s becomes the best although it is the
  // larger number.
  rec.BestTime = 0;
  lm->Score = 300;
  PlayerPrefs::SetInt(StoredKeys::kTotalScore, 1000);
  float t = StartRunAgo(75.5f);
  lm->GameOver();
  EXPECT_FLOAT_EQ(rec.BestTime, t);
  EXPECT_EQ(rec.BestScore, 1000);
  EXPECT_TRUE(rec.Completed);
  EXPECT_TRUE(Active(world.Completed("LeftSide/ScoreBlock/Best")));
  EXPECT_EQ(TextOf(world.Completed("LeftSide/ScoreBlock/ScoreText")), "300");
  EXPECT_EQ(TextOf(world.Completed("LeftSide/ScoreBlock/TimeText")), LevelManager::FloatToTimeString(t));
  // The score of 300 is below the best of 1000, so the total stays put; the new best time alone is
  // enough for a post.
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kTotalScore), 1000);
  EXPECT_EQ(PostedTables(world, stats), std::vector<std::string>{"level_1"});
}

TEST_F(Completion, EqualTimeAndScoreAreNoNewResult) {
  Level& rec = world.record();
  float t = StartRunAgo(20);
  // Must be the exact float GameOver will measure: a new result needs a strictly shorter time or a
  // higher score, and ties count as neither.
  rec.BestTime = t;
  rec.BestScore = 500;
  lm->Score = 500;
  int saves = world.hub()->_lms->saveCount;
  lm->GameOver();
  EXPECT_FLOAT_EQ(rec.BestTime, t);
  EXPECT_FALSE(Active(world.Completed("LeftSide/ScoreBlock/Best")));
  EXPECT_TRUE(PostedTables(world, stats).empty()) << "no post without a new result";
  EXPECT_EQ(world.hub()->_lms->saveCount, saves + 1) << "the level is saved on every completion";
}

TEST_F(Completion, ABetterScoreAddsTheDifferenceToTheTotal) {
  Level& rec = world.record();
  rec.BestScore = 700;
  rec.BestTime = 5;  // a slower run: no new best time
  lm->Score = 900;
  PlayerPrefs::SetInt(StoredKeys::kTotalScore, 1500);
  StartRunAgo(30);
  lm->GameOver();
  EXPECT_EQ(rec.BestScore, 900);
  EXPECT_FLOAT_EQ(rec.BestTime, 5);
  // Only the gain over the old best is added: 900 - 700 = 200, and 1500 + 200 = 1700.
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kTotalScore), 1700);
  EXPECT_TRUE(Active(world.Completed("LeftSide/ScoreBlock/Best")));
  EXPECT_EQ(PostedTables(world, stats), std::vector<std::string>{"level_1"});
}

TEST_F(Completion, TheDropUnlocksNewAccessoriesAndOnePressCollectsThem) {
  ShopManager& shop = *world.hub()->_sm;
  shop.LoadAccessories();
  int cap = Accessories::GetIndexByName("cap"), helmet = Accessories::GetIndexByName("helmet");
  shop.AccessoriesUnlockedData[cap] = true;
  world.record().AccessoriesDrop = {"cap", "helmet"};
  world.hub()->AdsDisabled = false;  // a phone without a ready video: the drop waits for the press
  StartRunAgo(12);
  lm->GameOver();

  GameObject* panel = world.Completed("LeftSide/AccessoriesDrop");
  EXPECT_TRUE(Active(panel));
  EXPECT_EQ(world.Completed("LeftSide/AccessoriesDrop/Drop")->childCount(), 1u) << "cap was unlocked already";
  // Unlocking and collecting are separate states: GameOver unlocks the helmet, and it stays
  // uncollected until the panel is pressed.
  EXPECT_TRUE(shop.AccessoriesUnlockedData[helmet]);
  EXPECT_FALSE(shop.AccessoriesCollectedData[helmet]);
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kShowBadge), 1);
  EXPECT_TRUE(Active(world.Completed("LeftSide/AccessoriesDrop/Collect/CheckIcon")));
  EXPECT_FALSE(Active(world.Completed("LeftSide/AccessoriesDrop/Collect/AdIcon")));
  auto* block = world.Completed("LeftSide/ScoreBlock")->GetComponent<RectTransform>();
  EXPECT_EQ(block->offsetMin(), Vector2(0, 0));

  ASSERT_TRUE(panel->GetComponent<Button>()->Click());
  world.Frames();
  EXPECT_TRUE(shop.AccessoriesCollectedData[helmet]);
  EXPECT_FALSE(Active(panel));
  EXPECT_EQ(gametest::EffectsPlayed("UISFX"), 1);
}

// No press and no frame lies between GameOver and the checks, so unlocking and collecting both
// happen inside the call.
TEST_F(Completion, WithAdsDisabledTheDropIsCollectedAtOnce) {
  world.hub()->AdsDisabled = true;
  world.record().AccessoriesDrop = {"helmet"};
  StartRunAgo(12);
  lm->GameOver();
  int helmet = Accessories::GetIndexByName("helmet");
  EXPECT_TRUE(world.hub()->_sm->AccessoriesUnlockedData[helmet]);
  EXPECT_TRUE(world.hub()->_sm->AccessoriesCollectedData[helmet]);
}

// Accessories already unlocked are filtered out of the drop; when nothing is left, neither the
// panel nor the shop badge appears.
TEST_F(Completion, ADropOfOwnedAccessoriesShowsNoPanelAndNoBadge) {
  ShopManager& shop = *world.hub()->_sm;
  shop.LoadAccessories();
  shop.AccessoriesUnlockedData[Accessories::GetIndexByName("helmet")] = true;
  world.record().AccessoriesDrop = {"helmet"};
  StartRunAgo(12);
  lm->GameOver();
  EXPECT_FALSE(Active(world.Completed("LeftSide/AccessoriesDrop")));
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kShowBadge), 0);
}

// The ending path still marks the record completed and saves it once, but the 40 s run leaves
// BestTime at 0, posts nothing and shows no drop.
TEST(FinalLevel, ShowsTheEndingScreenAndStillSavesTheCompletion) {
  leveltest::DataDir data;
  gametest::StatsTestServer stats;
  LevelWorld world(data.path);
  ConnectStats(world, stats);
  world.NewScene();
  LevelManager* lm = world.MakeLevel({-100, -100}, {100, 100}, /*finalLevel=*/true);
  world.hub()->LevelState = "completed";
  world.record().AccessoriesDrop = {"helmet"};
  int saves = world.hub()->_lms->saveCount;
  lm->StartTime = Time::time() - 40;
  lm->GameOver();
  EXPECT_TRUE(Active(world.hub()->EndingCanvas.get()));
  EXPECT_FALSE(Active(world.hub()->CompletedCanvas.get()));
  EXPECT_TRUE(world.record().Completed);
  EXPECT_EQ(world.record().BestTime, 0) << "no times on the ending";
  EXPECT_TRUE(PostedTables(world, stats).empty());
  // Checked after PostedTables, which has let requests in flight finish, so a read sent by
  // GameOver would be listed by now.
  EXPECT_TRUE(stats.Requests("/stats/read").empty()) << "the final level asks for no friends' results";
  EXPECT_FALSE(Active(world.Completed("LeftSide/AccessoriesDrop")));
  EXPECT_EQ(world.hub()->_lms->saveCount, saves + 1);
}

// A rider still on the scooter reaches the chest: the tilt and dismount buttons it rode with are
// still up when the completed or the ending screen opens, and must not show with it.
TEST(FinalLevel, TheRunsControlsCloseWithEitherScreen) {
  for (bool finalLevel : {false, true}) {
    SCOPED_TRACE(finalLevel ? "ending" : "completed");
    leveltest::DataDir data;
    LevelWorld world(data.path);
    world.NewScene();
    LevelManager* lm = world.MakeLevel({-100, -100}, {100, 100}, finalLevel);
    GameObject* gameplay = world.hub()->GameplayCanvas.get();
    gameplay->SetActive(true);
    const char* controls[] = {"Dismount", "RotateLeft", "RotateRight"};
    for (const char* c : controls) gameplay->Find(c)->SetActive(true);
    world.hub()->LevelState = "completed";
    lm->StartTime = Time::time() - 20;
    lm->GameOver();
    EXPECT_TRUE(Active(finalLevel ? world.hub()->EndingCanvas.get() : world.hub()->CompletedCanvas.get()));
    // Active looks at each control's own flag, so hiding only the canvas around them would not
    // satisfy this.
    for (const char* c : controls) EXPECT_FALSE(Active(gameplay->Find(c))) << c;
    EXPECT_TRUE(Active(gameplay->Find("Retry"))) << "the restart button stays, dimmed by the finish";
  }
}

// The finish prefab and a rider part falling into it after Play.
TEST(Finish, ARiderPartClosesTheRunHalfASecondAfterTheTouch) {
  leveltest::DataDir data;
  LevelWorld world(data.path);
  world.NewScene();
  LevelManager* lm = world.MakeLevel();
  GameObject* finish = Instantiate(leveltest::LoadPrefab("prefabs/Finish.json"), Vector3(10, 0, 0));
  ASSERT_NE(finish, nullptr);
  // Play comes before the body is made, so the touch happens during a run in the "playing" state.
  world.hub()->_lui->Play();
  ASSERT_EQ(world.hub()->LevelState, "playing");
  world.Body("pTORSO", {10, 6}, "Player", layers::kPlayer, {0, -8});

  ASSERT_TRUE(world.FramesUntil([&] { return world.hub()->LevelState == "completed"; }, 120));
  // Taken in the frame where the state changed, as the start for measuring the close delay below.
  float touched = Time::time();
  EXPECT_EQ(gametest::EffectsPlayed("WinSFX"), 1);
  EXPECT_FALSE(world.hub()->GameplayCanvas->Find("Retry/TouchDetect")->GetComponent<Button>()->interactable);
  auto* opened = finish->FindChild("ChestOpened")->GetComponent<SpriteRenderer>();
  EXPECT_EQ(opened->spritePath(), "sprites/level/ChestOpened_1.svg");
  world.Frames(2);
  EXPECT_LT(Time::timeScale(), 1.0f) << "the game slows down";
  EXPECT_TRUE(Active(finish->FindChild("ChestOpened"))) << "the chest animation opens it";

  ASSERT_TRUE(world.FramesUntil([&] { return Active(world.hub()->CompletedCanvas.get()); }, 400));
  // The tolerance of 0.03 s is just under two frames at 60 per second.
  EXPECT_NEAR(Time::time() - touched, Finish::kCloseDelay, 0.03f);
  EXPECT_NEAR(lm->RunTime, Time::time() - lm->StartTime, 1e-3f);
  EXPECT_EQ(TextOf(world.Completed("LeftSide/ScoreBlock/TimeText")), LevelManager::FloatToTimeString(lm->RunTime));
  EXPECT_TRUE(world.record().Completed);
  EXPECT_FLOAT_EQ(world.record().BestTime, lm->RunTime);

  world.Frames(100);
  // The tolerance is slightly more than one slow-down step of 0.01.
  EXPECT_NEAR(Time::timeScale(), 0.2f, 0.011f) << "the slow-down stops at 0.2";
  world.Frames(30);
  EXPECT_EQ(gametest::EffectsPlayed("WinSFX"), 1) << "the finish fires once";
}

// Going from 1.0 to 0.2 in steps of 0.01 takes 80 steps. Finished() makes the first one itself,
// which leaves 79 for the frames counted here.
TEST(Finish, SlowDownTakesEightyFramesFromFullSpeed) {
  leveltest::DataDir data;
  LevelWorld world(data.path);
  world.NewScene();
  world.MakeLevel();
  GameObject* finish = Instantiate(leveltest::LoadPrefab("prefabs/Finish.json"), Vector3(0, 0, 0));
  world.Frames();
  world.hub()->LevelState = "playing";
  finish->FindChild("FinishTrigger")->GetComponent<Finish>()->Finished();
  int frames = 0;
  // The small margin absorbs rounding from the repeated subtraction, which could otherwise count
  // one frame too many. The cap of 200 ends the loop if the scale never gets down to 0.2.
  while (Time::timeScale() > 0.2f + 1e-4f && frames < 200) {
    world.Frames();
    ++frames;
  }
  EXPECT_EQ(frames, 79) << "lowered once at the touch, then once per frame";
}

}  // namespace

namespace {

// Calls the field's function at the time of asking, so the same name can give a new value after
// GameOver. An unknown name gives "<missing>", which differs from the "null" of a run not yet
// closed.
std::string ReportField(const std::string& name) {
  for (auto& [key, field] : engine::report::Fields())
    if (key == name) return field();
  return "<missing>";
}

TEST(RunReport, CarriesTheRunsResultAndEveryLevelsBests) {
  leveltest::DataDir data;
  LevelWorld world(data.path);
  world.NewScene();
  LevelManager* lm = world.MakeLevel();
  EXPECT_EQ(ReportField("time"), "null") << "no run closed yet";
  EXPECT_EQ(ReportField("Completed"), "false");
  world.hub()->LevelState = "completed";
  world.record().ConfirmedPickups = 2;
  lm->Score = 420;
  lm->StartTime = Time::time() - 12.5f;
  lm->GameOver();
  EXPECT_EQ(ReportField("Score"), "420");
  EXPECT_EQ(ReportField("Completed"), "true");
  EXPECT_NEAR(std::stod(ReportField("time")), 12.5, 1e-3);
  std::string levels = ReportField("Levels");
  // rfind with position 0 matches only at the very start, so this pins the first level's entry and
  // the order of its keys.
  EXPECT_EQ(levels.rfind("[{\"BestScore\":420,\"BestTime\":", 0), 0u) << levels;
  // The closing brace makes sure the count is exactly 2, not a longer number such as 20, and that
  // it is the last key of its entry.
  EXPECT_NE(levels.find("\"ConfirmedPickups\":2}"), std::string::npos) << levels;
}

}  // namespace
