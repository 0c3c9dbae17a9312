#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "engine/core/Files.h"
#include "engine/core/Prefs.h"
#include "game/progress/Catalogues.h"
#include "game/progress/SaveCodec.h"
#include "game/progress/SaveFiles.h"
#include "game/progress/StoredKeys.h"
#include "game/social/Ads.h"
#include "game/social/GooglePlayManager.h"
#include "platform/GameServices.h"
#include "platform/VideoAds.h"

using namespace engine;
using menutest::MenuWorld;

namespace {

// Long enough for a headless video to run to its end, with three frames to spare for the game to
// act on the outcome.
constexpr int kAdFrames = platform::VideoAds::kHeadlessFrames + 3;

// Reads the save file and not the live level list, so it is true only once the unlock has been
// written. A missing save or a list too short for the index counts as locked.
bool SavedUnlocked(int levelIndex) {
  auto saved = SaveFiles::Load<std::vector<save::LevelData>>(SaveFiles::kLevels, save::DecodeLevelsData);
  return saved && levelIndex < static_cast<int>(saved->size()) && (*saved)[levelIndex].Unlocked;
}

struct LevelAdCase {
  const char* name;
  bool videoReady;
  const char* outcome;
  bool videoShown;
};
class LevelAd : public ::testing::TestWithParam<LevelAdCase> {};

// A level that needs a video opens after its video, whatever the video's outcome; when no plain
// video can be shown it opens at once. Either way it is saved as open.
TEST_P(LevelAd, ALevelThatNeedsAVideoOpensAfterItsOwnVideo) {
  const LevelAdCase& c = GetParam();
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  // The rewarded video is ready in every case. The plain_not_ready case therefore shows that a
  // level opens at once rather than falling back to a rewarded video.
  w.Set("platform.ads.rewardedReady", "true");
  w.Set("platform.ads.videoReady", c.videoReady ? "true" : "false");
  w.Set("platform.ads.outcome", c.outcome);
  // Level indices start at 0 while scene names start at 1: index 1 is level_2, the scene awaited
  // below.
  Level& second = w.levels()->AllLevels[1];
  second.HasToBeUnlocked = true;
  w.ui().LoadLevel(1);
  auto* ads = w.engine->GetModule<platform::VideoAds>();
  EXPECT_EQ(ads->showing(), c.videoShown);
  if (c.videoShown) {
    EXPECT_FALSE(second.Unlocked);
    EXPECT_TRUE(w.engine->Find(platform::VideoAds::kOverlayName)) << "the video covers the screen";
    w.Frames(5);
    EXPECT_EQ(w.engine->activeScene().name(), "level_1") << "nothing loads before the video has ended";
  }
  // The limit of 400 frames has to cover the rest of the video, the loading of the scene and the
  // set-up of its level controller.
  ASSERT_TRUE(w.FramesUntil([&] { return w.engine->activeScene().name() == "level_2" && w.level() && w.level()->setUpDone; }, 400));
  EXPECT_TRUE(second.Unlocked);
  EXPECT_TRUE(SavedUnlocked(1));
  // The pending transfer must be cleared once used, or the level would still be waiting for a
  // video.
  EXPECT_FALSE(w.levels()->TransferToLevel);
  EXPECT_FALSE(ads->showing());
}
INSTANTIATE_TEST_SUITE_P(Ads, LevelAd,
                         ::testing::Values(LevelAdCase{"finished", true, "finished", true},
                                           LevelAdCase{"skipped", true, "skipped", true},
                                           LevelAdCase{"failed", true, "failed", true},
                                           LevelAdCase{"plain_not_ready", false, "finished", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Ads, WithAdsOffALockedLevelOpensAtOnceAndIsSaved) {
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  w.Set("platform.ads.rewardedReady", "true");
  w.Set("platform.ads.videoReady", "true");
  // Both kinds of video are ready, so this flag is the only reason that none is shown.
  w.hub()->AdsDisabled = true;
  w.levels()->AllLevels[1].HasToBeUnlocked = true;
  w.ui().LoadLevel(1);
  EXPECT_FALSE(w.engine->GetModule<platform::VideoAds>()->showing());
  // No frame has run since LoadLevel, so the unlock and its save happen within that call.
  EXPECT_TRUE(SavedUnlocked(1));
}

TEST(Ads, AVideoShownForSomethingElseUnlocksNothing) {
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  w.Set("platform.ads.rewardedReady", "true");
  w.Set("platform.ads.videoReady", "true");
  // A completion's plain video and a rewarded one, both watched, with nobody waiting.
  AdTicket plain = w.hub()->_ads->ShowAd();
  // An empty ticket would mean that no video was started. The tickets are kept past the end of
  // their videos because the outcome is read from them later.
  ASSERT_TRUE(plain);
  w.Frames(kAdFrames);
  AdTicket rewarded = w.hub()->_ads->ShowRewardedAd();
  w.Frames(kAdFrames);
  ASSERT_TRUE(plain->watched() && rewarded->watched());
  // The level that needs a video still waits for a video of its own.
  w.levels()->AllLevels[1].HasToBeUnlocked = true;
  // Two watched videos lie behind this call, yet it must start a third and keep the level locked
  // until that one ends.
  w.ui().LoadLevel(1);
  EXPECT_TRUE(w.engine->GetModule<platform::VideoAds>()->showing());
  EXPECT_FALSE(w.levels()->AllLevels[1].Unlocked);
}

TEST(Ads, TheSkipButtonEndsTheVideoAsSkipped) {
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  w.Set("platform.ads.rewardedReady", "true");
  AdTicket video = w.hub()->_ads->ShowRewardedAd();
  ASSERT_TRUE(video);
  w.Frames(2);
  ASSERT_TRUE(w.Press(std::string(platform::VideoAds::kOverlayName) + "/Skip").ok());
  // Pressing Skip settles the ticket at once, before another frame runs. Ended and watched are
  // separate: a skipped video has ended, but earns nothing. The overlay itself is gone after the
  // next frame.
  EXPECT_TRUE(video->ended());
  EXPECT_FALSE(video->watched());
  EXPECT_EQ(video->state, AdRequest::State::Skipped);
  w.Frames();
  EXPECT_FALSE(w.engine->Find(platform::VideoAds::kOverlayName));
}

TEST(Ads, WhileAVideoShowsTheScreenBelowTakesNoTaps) {
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  w.Set("platform.ads.videoReady", "true");
  ASSERT_TRUE(w.hub()->_ads->ShowAd());
  w.Frames();
  EXPECT_FALSE(w.Press("GameManager/DrawingCanvas/MenuButton/TouchDetect").ok()) << "covered by the video";
  // The same button is pressed again once the video is over. That it works now shows that the
  // video was what blocked it before.
  w.Frames(kAdFrames);
  EXPECT_TRUE(w.Press("GameManager/DrawingCanvas/MenuButton/TouchDetect").ok());
}

TEST(Ads, WhileAVideoShowsTheGameKeysDoNothing) {
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  w.Set("platform.ads.videoReady", "true");
  ASSERT_TRUE(w.hub()->_ads->ShowAd());
  w.Feed([](Input& in) { in.PressAction("Continue"); });
  w.Frames();
  EXPECT_EQ(w.hub()->LevelState, "drawing") << "Return does not start the run under the video";
}

// One way for the drop's video to go. `ready` says whether a rewarded video can be shown at all,
// and `collected` whether the drop should end up with the player.
struct DropCase {
  const char* name;
  bool ready;
  const char* outcome;
  bool collected;
};
class DropAd : public ::testing::TestWithParam<DropCase> {};

// The completion screen's drop is collected by its own rewarded video only; without one it is free.
TEST_P(DropAd, TheDropIsCollectedByItsOwnWatchedVideo) {
  const DropCase& c = GetParam();
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  w.Set("platform.ads.rewardedReady", c.ready ? "true" : "false");
  w.Set("platform.ads.outcome", c.outcome);
  ShopManager& shop = w.shop();
  shop.LoadAccessories();
  int cap = Accessories::GetIndexByName("cap");
  // The test relies on the content giving the first level exactly this drop; if that changes, it
  // stops here with a clear cause.
  ASSERT_EQ(w.levels()->AllLevels[0].AccessoriesDrop, std::vector<std::string>{"cap"});
  // Unlocked and collected are separate flags. The drop is unlocked already, and only collecting
  // it is in question.
  shop.AccessoriesUnlockedData[cap] = true;
  GameObject* panel = w.hub()->CompletedCanvas->Find("LeftSide/AccessoriesDrop");
  // The panel is opened by hand in place of finishing a run, so that its closing can be checked.
  panel->SetActive(true);
  w.ui().CollectAccessories(true);
  w.Frames(kAdFrames);
  EXPECT_EQ(shop.AccessoriesCollectedData[cap], c.collected);
  // The panel closes only when the drop was collected; after a skipped or failed video it stays
  // open.
  EXPECT_EQ(panel->activeSelf(), !c.collected);
  // Collecting alone does not open the next level: in the not_ready case the drop is free, so
  // collected is true and ready false, and level index 1 stays locked both in memory and in the
  // save.
  EXPECT_EQ(w.levels()->AllLevels[1].Unlocked, c.collected && c.ready) << "a watched drop video also opens the next level";
  EXPECT_EQ(SavedUnlocked(1), c.collected && c.ready);
}
INSTANTIATE_TEST_SUITE_P(Ads, DropAd,
                         ::testing::Values(DropCase{"finished", true, "finished", true},
                                           DropCase{"skipped", true, "skipped", false},
                                           DropCase{"failed", true, "failed", false},
                                           DropCase{"not_ready", false, "finished", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Ads, NotReadyShowsNothing) {
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  // Nothing is set as ready here, so this also fixes the default: no video of either kind, and an
  // empty ticket from both calls.
  EXPECT_FALSE(w.hub()->_ads->AdLoaded());
  EXPECT_FALSE(w.hub()->_ads->RewardedAdLoaded());
  EXPECT_FALSE(w.hub()->_ads->ShowAd());
  EXPECT_FALSE(w.hub()->_ads->ShowRewardedAd());
  EXPECT_FALSE(w.engine->GetModule<platform::VideoAds>()->showing());
}

// ---- game services ----------------------------------------------------------------------------

struct SignInCase {
  const char* answer;
  bool connected, canceled;
  int autoLogin;
};
class SignIn : public ::testing::TestWithParam<SignInCase> {};

TEST_P(SignIn, TheAnswerSetsTheHubsFlags) {
  const SignInCase& c = GetParam();
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Set("platform.services.signIn", c.answer);
  // The answer and the stored wish to sign in are both set before Start, because the automatic
  // sign-in is tried during start-up.
  PlayerPrefs::SetInt(StoredKeys::kGoogleAutoLogin, 1);
  w.Start();
  w.Frames(2);
  EXPECT_EQ(w.hub()->GoogleConnected, c.connected);
  // A pending answer leaves both flags false, so not connected does not mean canceled. A failed
  // sign-in keeps the stored value at 1; only signing out clears it, as the next test shows.
  EXPECT_EQ(w.hub()->GoogleCanceled, c.canceled);
  EXPECT_EQ(w.hub()->_gpm->IsSignedIn(), c.connected);
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kGoogleAutoLogin), c.autoLogin);
}
INSTANTIATE_TEST_SUITE_P(Services, SignIn,
                         ::testing::Values(SignInCase{"succeed", true, false, 1}, SignInCase{"fail", false, true, 1},
                                           SignInCase{"pending", false, false, 1}),
                         [](const auto& info) { return std::string(info.param.answer); });

TEST(Services, ReportsAreRecordedWhileSignedInAndSignOutStopsTheAutomaticSignIn) {
  gametest::DataDir data;
  std::string record = data.path + "/" + platform::GameServices::kRecordFile;
  {
    // The first session lives in its own block so that its engine is gone before a second one
    // opens the same data folder.
    MenuWorld w(data.path);
    w.Start();
    GooglePlayManager& gpm = *w.hub()->_gpm;
    gpm.ReportProgress(GPGSIds::achievement_safety, 100);
    EXPECT_FALSE(files::Exists(record)) << "not signed in: nothing reported";
    gpm.Login();
    w.Frames(2);
    ASSERT_TRUE(gpm.IsSignedIn());
    gpm.ReportProgress(GPGSIds::achievement_safety, 100);
    gpm.ReportScore(250, GPGSIds::leaderboard_total_air_time);
    gpm.ShowAchievementsUI();
    w.Frames();
    // The press succeeds only if the achievements overlay was really opened by the call above.
    ASSERT_TRUE(w.Press(std::string(platform::GameServices::kOverlayName) + "/Close").ok());
    gpm.LogOut();
    EXPECT_FALSE(w.hub()->GoogleConnected);
    EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kGoogleAutoLogin), 0);
    w.Frames();
  }
  auto text = files::ReadFile(record);
  ASSERT_TRUE(text.ok());
  // Exactly two lines, in the order of the calls. The report made before the sign-in was dropped,
  // not kept back and sent later.
  EXPECT_EQ(text.value(),
            "{\"achievement\":\"achievement_safety\",\"percent\":100.0}\n"
            "{\"leaderboard\":\"leaderboard_total_air_time\",\"score\":250}\n");
  MenuWorld w(data.path);
  w.Start();
  w.Frames(2);
  EXPECT_FALSE(w.hub()->_gpm->IsSignedIn()) << "after a sign-out the next start does not sign in";
  auto* services = w.engine->GetModule<platform::GameServices>();
  // The second session reported nothing, so 100 and 250 were read back from the first one's
  // record, although nobody is signed in.
  EXPECT_EQ(services->achievements().at(GPGSIds::achievement_safety), 100);
  EXPECT_EQ(services->leaderboards().at(GPGSIds::leaderboard_total_air_time), 250);
}

}  // namespace
