// The settings screen and the back key on the real hub in the first level, with the local
// game-services and social-network stand-ins.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Files.h"
#include "engine/core/Input.h"
#include "engine/core/Prefs.h"
#include "engine/core/Settings.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/LevelUI.h"
#include "game/progress/PlayerManager.h"
#include "game/progress/SaveCodec.h"
#include "game/progress/SaveFiles.h"
#include "game/progress/StoredKeys.h"
#include "game/social/GooglePlayManager.h"
#include "game/ui/BackButton.h"
#include "game/ui/SettingsUI.h"
#include "platform/GameServices.h"
#include "tests/game/social/SocialWorld.h"

using namespace engine;
using gametest::PopupWorld;

namespace {

// A level with its hub, made after the given settings are in place.
struct Hub {
  // The settings go in before the level is entered, because the hub's parts may read them as they
  // start. With no argument the engine keeps its own values.
  explicit Hub(std::initializer_list<std::pair<const char*, const char*>> settings = {}) {
    for (auto& [key, value] : settings) world.engine->settings().Set(key, value);
    world.EnterLevel(3);
    gametest::RewardAlreadyTakenToday();
  }
  GameManager& hub() { return *world.hub(); }
  SettingsUI& settings() { return *hub().SettingsCanvas->GetComponent<SettingsUI>(); }
  // Takes a path below the right-hand column. Caption, Interactable and Icon use the result
  // without checking it, so the path has to exist.
  GameObject* Right(const char* path) { return hub().SettingsCanvas->Find(std::string("Placeholder/Settings/Right/") + path); }
  std::string Caption(const char* button) { return Right((std::string(button) + "/InfoText").c_str())->GetComponent<Text>()->text; }
  bool Interactable(const char* button) { return Right(button)->GetComponent<Button>()->interactable; }
  Color Icon(const char* path) { return Right(path)->GetComponent<Image>()->color; }
  void OpenSettings() {
    hub()._lui->OpenSettings();
    world.Frames();
  }
  void CloseSettings() {
    hub()._lui->CloseSettings();
    world.Frames();
  }
  // Press and release each get frames of their own, so two calls in a row count as two separate
  // presses and not as one held key.
  void Back() {
    world.Feed([](Input& in) { in.PressAction("Back"); });
    world.Frames();
    world.Feed([](Input& in) { in.ReleaseAction("Back"); });
    world.Frames();
  }
  // With the default settings the sign-in is answered within these two frames. The tests that set
  // platform.services.signIn get a different outcome.
  void SignIn() {
    hub()._gpm->Login();
    world.Frames(2);
  }
  platform::GameServices& services() { return *world.engine->GetModule<platform::GameServices>(); }

  gametest::DataDir data;
  PopupWorld world{data.path};
};

TEST(Settings, NotSignedInTheServiceButtonsAreDimmedAndNothingIsReported) {
  Hub h;
  // A stored total gives the screen something to report, so the empty leaderboards below mean that
  // nothing was sent, not that there was nothing to send.
  PlayerPrefs::SetFloat(StoredKeys::kTotalAirTime, 7.25f);
  h.OpenSettings();
  EXPECT_EQ(h.Caption("GooglePlay"), "SIGN IN");
  EXPECT_FALSE(h.Interactable("Leaderboard"));
  EXPECT_FALSE(h.Interactable("Achievements"));
  // Black at an alpha of 75 is the dimmed look. Signed in, the icon is opaque white.
  EXPECT_EQ(h.Icon("Leaderboard/LeaderboardIcon"), Color::FromBytes(0, 0, 0, 75));
  EXPECT_EQ(h.Icon("Achievements/AchievementsIcon"), Color::FromBytes(0, 0, 0, 75));
  EXPECT_EQ(h.Caption("Facebook"), "SIGN IN");
  EXPECT_FALSE(h.Interactable("Share"));
  EXPECT_TRUE(h.services().leaderboards().empty());
}

TEST(Settings, EachShowingReportsTheRunningTotalsWhileSignedIn) {
  Hub h;
  h.SignIn();
  ASSERT_TRUE(h.hub().GoogleConnected);
  PlayerPrefs::SetFloat(StoredKeys::kTotalAirTime, 7.25f);
  PlayerPrefs::SetInt(StoredKeys::kTotalScore, 4321);
  h.OpenSettings();
  // The air time is sent in thousandths: 7.25 becomes 7250. The score goes out unchanged.
  EXPECT_EQ(h.services().leaderboards().at(GPGSIds::leaderboard_total_air_time), 7250);
  EXPECT_EQ(h.services().leaderboards().at(GPGSIds::leaderboard_total_score), 4321);
  EXPECT_EQ(h.Caption("GooglePlay"), "SIGN OUT");
  EXPECT_TRUE(h.Interactable("Leaderboard"));
  EXPECT_EQ(h.Icon("Achievements/AchievementsIcon"), Color::FromBytes(255, 255, 255, 255));
  h.CloseSettings();
  // Changed between two showings, so the new value can reach the leaderboard only if the second
  // showing reports again.
  PlayerPrefs::SetInt(StoredKeys::kTotalScore, 5000);
  h.OpenSettings();
  EXPECT_EQ(h.services().leaderboards().at(GPGSIds::leaderboard_total_score), 5000) << "sent again on every showing";
}

TEST(Settings, TheCaptionTurnsOnlyOnceTheSignInIsAnswered) {
  Hub h;
  h.OpenSettings();
  ASSERT_TRUE(h.Right("GooglePlay")->GetComponent<Button>()->Click());
  // No frame has run since the click, so the answer cannot have been handled yet.
  EXPECT_EQ(h.Caption("GooglePlay"), "SIGN IN") << "asked, not yet answered";
  h.world.Frames(3);
  ASSERT_TRUE(h.hub().GoogleConnected);
  EXPECT_EQ(h.Caption("GooglePlay"), "SIGN OUT");
  // The same button now signs out, because the hub is connected.
  ASSERT_TRUE(h.Right("GooglePlay")->GetComponent<Button>()->Click());
  h.world.Frames(2);
  EXPECT_FALSE(h.hub().GoogleConnected);
  EXPECT_EQ(h.Caption("GooglePlay"), "SIGN IN");
}

TEST(Settings, AnUnansweredSignInKeepsTheOldCaption) {
  Hub h({{"platform.services.signIn", "pending"}});
  h.OpenSettings();
  // The second tap comes while the first is still unanswered. Neither may turn the caption or
  // enable the buttons.
  for (int tap = 0; tap < 2; ++tap) ASSERT_TRUE(h.Right("GooglePlay")->GetComponent<Button>()->Click());
  h.world.Frames(10);
  EXPECT_EQ(h.Caption("GooglePlay"), "SIGN IN");
  EXPECT_FALSE(h.Interactable("Leaderboard"));
}

TEST(Settings, AFailedSignInEndsTheWaitAndTheScreenStaysSignedOut) {
  Hub h({{"platform.services.signIn", "fail"}});
  h.OpenSettings();
  ASSERT_TRUE(h.Right("GooglePlay")->GetComponent<Button>()->Click());
  h.world.Frames(3);
  // A failure is recorded in GoogleCanceled, which sets it apart from a sign-in that is still
  // waiting.
  EXPECT_TRUE(h.hub().GoogleCanceled);
  EXPECT_EQ(h.Caption("GooglePlay"), "SIGN IN");
}

TEST(Settings, OffThePhonesTheOnlineButtonsAreHidden) {
  Hub h({{"platform", "linux"}});
  h.OpenSettings();
  for (const char* name : {"Facebook", "Share", "GooglePlay", "Leaderboard", "Achievements"}) EXPECT_FALSE(h.Right(name)->activeSelf()) << name;
}

TEST(Settings, VersionAndIdentifierAreShown) {
  Hub h;
  PlayerPrefs::SetString(StoredKeys::kVelmoraID, "3f2b8c1e-7d4a-4b6e-9a0f-5c8d2e1b7a94");
  h.OpenSettings();
  GameObject* bottom = h.hub().SettingsCanvas->Find("Placeholder/Settings/Bottom");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test and
  // does not depend on the version number.
  EXPECT_EQ(bottom->Find("Version")->GetComponent<Text>()->text.rfind("<b>v", 0), 0u);
  EXPECT_EQ(bottom->Find("Id")->GetComponent<Text>()->text, "ID: <b>3f2b8c1e-7d4a-4b6e-9a0f-5c8d2e1b7a94</b>");
}

TEST(Settings, TheFullScreenToggleFlipsTheWishAndItsCaption) {
  Hub h;
  h.OpenSettings();
  GameObject* toggle = h.hub().SettingsCanvas->Find("Placeholder/Settings/Left/Fullscreen");
  // Looks the text up afresh on each call, so it gives the caption as it is after the latest
  // click.
  auto caption = [&] { return toggle->Find("Caption")->GetComponent<Text>()->text; };
  ASSERT_FALSE(Application::fullscreen());
  // The caption names what a press will do, not the present state: "FULL SCREEN" in a window,
  // "WINDOW" when full screen.
  EXPECT_EQ(caption(), "FULL SCREEN");
  ASSERT_TRUE(toggle->Find("TouchDetect")->GetComponent<Button>()->Click());
  EXPECT_TRUE(Application::fullscreen());
  EXPECT_EQ(caption(), "WINDOW");
  // Besides testing the way back, this returns the application-wide state to windowed, which the
  // assertion at the start of the test relies on.
  ASSERT_TRUE(toggle->Find("TouchDetect")->GetComponent<Button>()->Click());
  EXPECT_FALSE(Application::fullscreen());
}

TEST(Settings, CreditsOpenAndCloseWithTheirPhase) {
  Hub h;
  h.OpenSettings();
  h.settings().OpenCredits();
  EXPECT_EQ(h.hub().LevelState, "credits");
  EXPECT_TRUE(h.hub().SettingsCanvas->GetComponent<Animator>()->GetBool("OpenCredits"));
  // Back leaves just the credits. It goes one step to "settings", not all the way to the level.
  h.Back();
  EXPECT_EQ(h.hub().LevelState, "settings");
  EXPECT_FALSE(h.hub().SettingsCanvas->GetComponent<Animator>()->GetBool("OpenCredits"));
}

// Writes the four save files with plain contents. The reset tests look at whether the files stay
// or are moved, not at what they hold.
void WriteSaveFiles() {
  SaveFiles::Write(SaveFiles::kPlayer, save::EncodePlayerData({}));
  SaveFiles::Write(SaveFiles::kLevels, save::EncodeLevelsData({}));
  SaveFiles::Write(SaveFiles::kColors, save::EncodeColorsData({true}));
  SaveFiles::Write(SaveFiles::kAccessories, save::EncodeAccessorySave({}));
}

// Counts the files directly in the folder whose names carry the mark of a file set aside. Each
// comparison adds 1 or 0.
int MovedAside(const std::string& dir) {
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) n += e.path().filename().string().find(".pv.damaged-") != std::string::npos;
  return n;
}

TEST(Settings, CancellingTheResetChangesNothing) {
  Hub h;
  WriteSaveFiles();
  PlayerPrefs::SetInt(StoredKeys::kTotalScore, 900);
  h.OpenSettings();
  h.settings().ResetProgress();
  ASSERT_TRUE(h.world.OpensWithin("confirmation"));
  EXPECT_NE(h.world.open()->Find("Placeholder/Info")->GetComponent<Text>()->text.find("reset all your progress"), std::string::npos);
  ASSERT_TRUE(h.world.Click("Placeholder/Close"));
  ASSERT_TRUE(h.world.ClosedWithin());
  // Three separate traces of a reset are ruled out: cleared preferences, files moved aside and a
  // missing player file.
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kTotalScore), 900);
  EXPECT_EQ(MovedAside(h.data.path), 0);
  EXPECT_TRUE(files::Exists(SaveFiles::Path(SaveFiles::kPlayer)));
}

TEST(Settings, ConfirmingTheResetStartsOverInTheCreatorAndKeepsTheIdentifier) {
  Hub h;
  WriteSaveFiles();
  PlayerPrefs::SetString(StoredKeys::kVelmoraID, "kept-id");
  // Set to values other than 0, because a cleared preference reads as 0 and the checks below could
  // not tell the difference otherwise.
  PlayerPrefs::SetInt(StoredKeys::kCharacterCreated, 1);
  PlayerPrefs::SetInt(StoredKeys::kTotalScore, 900);
  h.OpenSettings();
  h.settings().ResetProgress();
  ASSERT_TRUE(h.world.OpensWithin("confirmation"));
  ASSERT_TRUE(h.world.Click("Placeholder/FunctionButton"));
  ASSERT_TRUE(h.world.FramesUntil([&] { return h.world.engine->activeScene().name() == "character_creator"; }, 600));
  // A few frames in the new scene, so that a save made during or just after the change of scene
  // would be there to be found.
  h.world.Frames(3);
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kCharacterCreated), 0);
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kTotalScore), 0);
  EXPECT_EQ(PlayerPrefs::GetString(StoredKeys::kVelmoraID), "kept-id");
  // One for each file that WriteSaveFiles made.
  EXPECT_EQ(MovedAside(h.data.path), 4) << "the old files are kept aside, not deleted";
  EXPECT_FALSE(files::Exists(SaveFiles::Path(SaveFiles::kLevels))) << "nothing wrote the old progress back";
  ASSERT_NE(h.world.hub(), nullptr) << "the creator made a fresh hub";
  EXPECT_EQ(h.world.hub()->_pm->PlayerName, "");
}

// ---- the back key ---------------------------------------------------------------------------

TEST(Back, ClosesTheOpenPopupOnceEvenWhenPressedAgainWhileItCloses) {
  Hub h;
  h.world.Spawn("info");
  ASSERT_TRUE(h.world.OpensWithin("info"));
  // Fed by hand because the Back helper runs frames after the release. Here the release and the
  // second press follow each other at once, to land while the pop-up is still closing.
  h.world.Feed([](Input& in) { in.PressAction("Back"); });
  h.world.Frames();
  h.world.Feed([](Input& in) { in.ReleaseAction("Back"); });
  h.world.Feed([](Input& in) { in.PressAction("Back"); });  // again, during the closing animation
  h.world.Frames();
  ASSERT_TRUE(h.world.ClosedWithin());
  // A quit question raised by the second press could take some frames to open, so an immediate
  // check would miss it.
  h.world.Frames(30);
  EXPECT_EQ(h.world.popups().OpenKind(), "") << "the second press asked nothing";
}

TEST(Back, InTheDrawingPhaseAsksThenASecondPressQuits) {
  Hub h;
  h.Back();
  ASSERT_TRUE(h.world.OpensWithin("confirmation"));
  EXPECT_EQ(h.world.open()->Find("Placeholder/Info")->GetComponent<Text>()->text, BackButton::kQuitQuestion);
  EXPECT_FALSE(h.world.engine->quitRequested);
  // The question is still open, and this second press counts as the answer.
  h.Back();
  EXPECT_TRUE(h.world.engine->quitRequested);
}

// The first game lives in a block of its own, so it is destroyed before the second is built and
// its quit request cannot carry over.
TEST(Back, TheQuitButtonQuitsAndClosingTheQuestionLetsTheNextPressAskAgain) {
  {
    Hub h;
    h.Back();
    ASSERT_TRUE(h.world.OpensWithin("confirmation"));
    ASSERT_TRUE(h.world.Click("Placeholder/FunctionButton"));
    h.world.Frames();
    EXPECT_TRUE(h.world.engine->quitRequested);
  }
  Hub h;
  h.Back();
  ASSERT_TRUE(h.world.OpensWithin("confirmation"));
  ASSERT_TRUE(h.world.Click("Placeholder/Close"));
  ASSERT_TRUE(h.world.ClosedWithin());
  h.Back();
  // Closing the question counts as a no, so this press starts from the beginning: it asks again
  // and does not quit.
  EXPECT_FALSE(h.world.engine->quitRequested);
  EXPECT_TRUE(h.world.OpensWithin("confirmation"));
}

TEST(Back, AQuestionClosedWithoutAnAnswerClearsTheQuitFlag) {
  Hub h;
  h.Back();
  ASSERT_TRUE(h.world.OpensWithin("confirmation"));
  // Neither answer callback runs on this path, so the back key cannot rely on them to learn that
  // its question is gone.
  h.world.popups().Close();  // closed by something else than its buttons
  ASSERT_TRUE(h.world.ClosedWithin());
  // Gives the back key frames in which to notice that the question has ended, before the next
  // press.
  h.world.Frames();
  h.Back();
  EXPECT_FALSE(h.world.engine->quitRequested) << "asks again instead of quitting unasked";
  EXPECT_TRUE(h.world.OpensWithin("confirmation"));
}

// Member pointers let one test body serve all three screens: open is the LevelUI method that shows
// the screen and screen is the GameManager field that holds it. The phase is the expected
// LevelState and also names the test.
struct ScreenCase {
  const char* phase;
  void (LevelUI::*open)();
  Ref<GameObject> GameManager::*screen;
};
class BackOnScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(BackOnScreen, ClosesTheScreenInFront) {
  Hub h;
  (h.hub()._lui.get()->*GetParam().open)();
  h.world.Frames();
  // Makes sure that the screen really opened. The level starts in "drawing", so without this the
  // check after Back would pass even if nothing had happened.
  ASSERT_EQ(h.hub().LevelState, GetParam().phase);
  h.Back();
  EXPECT_EQ(h.hub().LevelState, "drawing");
  EXPECT_FALSE((h.hub().*GetParam().screen)->activeSelf());
  EXPECT_EQ(h.world.popups().OpenKind(), "") << "one press, one action";
}
INSTANTIATE_TEST_SUITE_P(Screens, BackOnScreen,
                         ::testing::Values(ScreenCase{"shop", &LevelUI::OpenShop, &GameManager::ShopCanvas},
                                           ScreenCase{"levels", &LevelUI::OpenLevelsMenu, &GameManager::LevelMenuCanvas},
                                           ScreenCase{"settings", &LevelUI::OpenSettings, &GameManager::SettingsCanvas}),
                         [](const auto& info) { return std::string(info.param.phase); });

TEST(Keys, APopupInFrontKeepsTheLevelsKeysFromTheLevel) {
  Hub h;
  h.world.Spawn("info");
  ASSERT_TRUE(h.world.OpensWithin("info"));
  h.world.Feed([](Input& in) { in.PressAction("Continue"); });
  h.world.Frames(2);
  EXPECT_EQ(h.hub().LevelState, "drawing") << "Return under the pop-up does not start the run";
  // The key has to be released first, or the later press would not count as a new one. That same
  // press then starts the run, which shows that it was the pop-up that held the key back.
  h.world.Feed([](Input& in) { in.ReleaseAction("Continue"); });
  ASSERT_TRUE(h.world.Click("Placeholder/Close"));
  ASSERT_TRUE(h.world.ClosedWithin());
  h.world.Feed([](Input& in) { in.PressAction("Continue"); });
  h.world.Frames(2);
  EXPECT_EQ(h.hub().LevelState, "playing");
}

TEST(Back, DoesNothingWhilePlayingOrOnWebgl) {
  {
    Hub h;
    // Sets the phase directly, without starting a run, since the phase is what this case is about.
    h.hub().LevelState = "playing";
    h.Back();
    // Long enough for a question to open if the press had asked one.
    h.world.Frames(30);
    EXPECT_EQ(h.world.popups().OpenKind(), "");
  }
  Hub h({{"platform", "webgl"}});
  h.Back();
  h.world.Frames(30);
  EXPECT_EQ(h.world.popups().OpenKind(), "");
}

}  // namespace
