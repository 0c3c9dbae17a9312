/*
 * Drives the game's social login, shares and invitations on a headless engine, with local servers
 * for the pictures and the statistics. Each test writes the account it wants to social.json in its
 * own data folder, starts a login and runs frames while the answers come in. The outcome is then
 * read from the hub's flags, the player's profile, the time scale, social.log or the requests the
 * statistics server received. The account has to be on disk before the login that reads it. The
 * last test follows a whole boot, from a remembered login to the friends' pictures on the
 * leaderboard.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "PictureServer.h"
#include "SocialWorld.h"
#include "engine/core/Files.h"
#include "engine/core/Time.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/core/CharacterCreator.h"
#include "game/core/LevelUI.h"
#include "game/progress/PlayerManager.h"
#include "game/social/FacebookManager.h"
#include "platform/SocialNetwork.h"
#include "protocol/FormCodec.h"
#include "protocol/FramedAnswer.h"
#include "game/online/Leaderboard.h"
#include "tests/game/online/StatsTestServer.h"

using namespace engine;
using gametest::PopupWorld;
using nlohmann::json;

namespace {

// The frames a headless login takes to answer, plus ten to spare for the service's start and for
// handling the answer.
constexpr int kLoginFrames = platform::SocialNetwork::kHeadlessLoginFrames + 10;

// Gives each test a fresh data folder, servers and game, so no account file or request count
// carries over from another test.
class Social : public ::testing::Test {
 protected:
  // Each name gets its own width, so a check of the width alone tells whose picture arrived: 8 is
  // Ada's, 14 is Di's.
  void SetUp() override {
    pictures.Add("ada", 8);
    pictures.Add("bo", 10);
    pictures.Add("cy", 12);
    pictures.Add("di", 14);
    stats.Use(*world.engine);
  }
  // Builds the whole of social.json for one account. The login text picks the service's answer,
  // and without a second argument the friends are an empty array, not null.
  json Account(const std::string& login, json friends = json::array()) {
    return {{"login", login},
            {"profile", {{"id", "100"}, {"name", "Ada Lind"}, {"gender", "female"}, {"email", "ada@example.org"}}},
            {"picture", pictures.Url("ada")},
            {"friends", friends}};
  }
  json FriendOf(const std::string& id, const std::string& name, const std::string& picture) {
    return {{"id", id}, {"name", name}, {"picture", pictures.Url(picture)}};
  }
  // The stream is a temporary, so the file is flushed and closed when the statement ends and the
  // next login reads it whole. A second call replaces the earlier account.
  void WriteAccount(const json& account) { std::ofstream(data.path + "/social.json") << account.dump(); }
  FacebookManager& fbm() { return *world.hub()->_fbm; }
  PlayerManager& player() { return *world.hub()->_pm; }
  // A log that can't be read counts as empty text, so a search in it fails the expectation instead
  // of the read failing the test.
  std::string Log() {
    auto text = files::ReadFile(data.path + "/social.log");
    return text.ok() ? text.value() : "";
  }
  // Logs in and waits for the answer, the three graph answers and every download.
  void LogInAndSettle() {
    fbm().Login();
    Settle();
  }
  // The order matters: before the login has answered no download has begun, and the count of
  // active requests could be zero too early. The three frames at the end let the game act on the
  // last answers. A failed assertion here leaves this helper but not the calling test.
  void Settle() {
    world.Frames(kLoginFrames);
    ASSERT_TRUE(gametest::FramesUntilAnswered(*world.engine, [] { return HttpModule::Current()->ActiveCount() == 0; }));
    world.Frames(3);
  }
  // The service fails the first `errors` profile requests. This returns right after the login is
  // asked for, without settling, so that the caller can count the frames the retries take.
  void LogInWithProfileErrors(int errors) {
    json account = Account("succeed");
    account["profileErrors"] = errors;
    WriteAccount(account);
    world.EnterLevel(3);
    fbm().Login();
  }
  // A missing picture has width 0, which matches none of the served sizes, so the check fails
  // cleanly instead of following a null pointer.
  static int Width(const std::shared_ptr<Sprite>& s) { return s ? s->width() : 0; }

  // The servers outlive the game, so its client closes their connections before they stop.
  gametest::DataDir data;
  gametest::PictureServer pictures;
  gametest::StatsTestServer stats;
  PopupWorld world{data.path};
};

// One answer of the service and what it must lead to: the two hub flags, the stored auto-login
// preference, and whether game time stands still while the login is open.
struct LoginCase {
  const char* answer;
  bool connected, canceled;
  int autoLogin;
  bool hidesTheGame;
};
class LoginBranches : public Social, public ::testing::WithParamInterface<LoginCase> {};

// Looks twice: five frames in, while the login is still open, and again once it has settled. For
// "cancel" the time scale is first 0, then back at 1 with the canceled flag set, auto-login 0 and
// no name or friends stored.
TEST_P(LoginBranches, TheAnswerSetsTheHubFlags) {
  const LoginCase& c = GetParam();
  WriteAccount(Account(c.answer, {FriendOf("2", "Bo", "bo")}));
  world.EnterLevel(3);
  fbm().Login();
  world.Frames(5);
  EXPECT_EQ(Time::timeScale(), c.hidesTheGame ? 0.0f : 1.0f) << "the service's screen stops game time";
  Settle();
  GameManager& gm = *world.hub();
  EXPECT_EQ(gm.FacebookConnected, c.connected);
  EXPECT_EQ(gm.FacebookCanceled, c.canceled);
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kFacebookAutoLogin), c.autoLogin);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_EQ(player().FacebookName, c.connected ? "Ada Lind" : "");
  EXPECT_EQ(player().AllFriends.size(), c.connected ? 1u : 0u);
  EXPECT_NE(Log().find("login public_profile,email,user_friends"), std::string::npos);
}
// The last argument names each case after its answer, so a failure reads as ".../cancel" and not
// as an index. Such names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Answers, LoginBranches,
                         ::testing::Values(LoginCase{"succeed", true, false, 1, true},
                                           LoginCase{"cancel", false, true, 0, true},
                                           LoginCase{"error", false, false, 0, false},
                                           LoginCase{"pending", false, false, 0, false}),
                         [](const auto& info) { return std::string(info.param.answer); });

TEST_F(Social, ALoginAskedBeforeTheServiceIsReadyCompletesOnceItIs) {
  WriteAccount(Account("succeed"));
  ASSERT_TRUE(world.engine->scenes().LoadSceneNow(3).ok());
  fbm().Login();  // before the hub's first frame: the service is not initialised yet
  EXPECT_TRUE(fbm().MustLogin);
  EXPECT_FALSE(fbm().sdk().IsInitialized());
  // These are the scene's first frames: the service becomes ready in them, and the login that was
  // waiting in MustLogin goes out without being asked for again.
  Settle();
  EXPECT_FALSE(fbm().MustLogin);
  EXPECT_TRUE(world.hub()->FacebookConnected);
  EXPECT_EQ(player().FacebookId, "100");
  EXPECT_EQ(Width(player().FacebookPicture), 8);
}

TEST_F(Social, TheCreatorGetsTheNameAndGenderWhenNoNameIsTyped) {
  WriteAccount(Account("succeed"));
  ASSERT_TRUE(world.engine->scenes().LoadSceneNow(1).ok());
  world.Frames(3);
  auto* creator = world.engine->FindObjectOfType<CharacterCreator>();
  ASSERT_NE(creator, nullptr);
  // Logs in through the creator's own method, with the name field left alone, so the profile's
  // name is free to fill both the field and the player's name.
  creator->ConnectToFacebook();
  Settle();
  EXPECT_EQ(creator->NameInputField->text, "Ada Lind");
  EXPECT_EQ(player().PlayerName, "Ada Lind");
  EXPECT_EQ(player().PlayerGender, save::PlayerGender::female);
  auto posts = stats.Requests("/stats/write");
  ASSERT_FALSE(posts.empty()) << "the player info goes out with the social fields";
  // The body is form-encoded, so the space in "Ada Lind" is looked for as %20. The last post is
  // the one examined, as earlier ones may have gone out before the profile arrived.
  EXPECT_NE(posts.back().body.find("playerFbNamePOST=Ada%20Lind"), std::string::npos) << posts.back().body;
  EXPECT_NE(posts.back().body.find("playerIdPOST=100"), std::string::npos) << posts.back().body;
}

TEST_F(Social, ATypedNameStaysAndAMissingFieldIsEmptyText) {
  json account = Account("succeed");
  account["profile"].erase("gender");
  WriteAccount(account);
  ASSERT_TRUE(world.engine->scenes().LoadSceneNow(1).ok());
  world.Frames(3);
  auto* creator = world.engine->FindObjectOfType<CharacterCreator>();
  ASSERT_NE(creator, nullptr);
  // The name is typed and confirmed before the login, so the profile's "Ada Lind" arrives when the
  // player already has a name and must not replace it.
  creator->NameInputField->text = "Zed";
  creator->ConfirmName();
  LogInAndSettle();
  EXPECT_EQ(player().PlayerName, "Zed");
  EXPECT_EQ(creator->NameInputField->text, "Zed");
  EXPECT_EQ(player().FacebookGender, "");
  EXPECT_EQ(player().FacebookEmail, "ada@example.org") << "the fields after the missing one are stored";
  EXPECT_EQ(player().PlayerGender, save::PlayerGender::male);
  EXPECT_FALSE(stats.Requests("/stats/write").empty()) << "the handling goes on to the post";
}

// The two lists differ in length of wait, not in size: first Bo and Cy, then Di and Bo. Cy's
// picture belongs to the second place of the first list, so if it were stored by position it would
// land on Bo, who would then be 12 wide instead of 10.
TEST_F(Social, ASecondLoginHasExactlyItsOwnFriendsEachWithItsOwnPicture) {
  WriteAccount(Account("succeed", {FriendOf("2", "Bo", "bo"), FriendOf("3", "Cy", "cy")}));
  world.EnterLevel(3);
  pictures.HoldBack("cy");  // the first list's second picture arrives only after the second login
  fbm().Login();
  // The pictures come over HTTP: waited for by wall time, as a busy machine runs many frames first.
  ASSERT_TRUE(gametest::FramesUntilAnswered(*world.engine, [&] { return pictures.Asked("cy") == 1; }));
  fbm().LogOut();
  EXPECT_EQ(player().FacebookName, "Ada Lind") << "the profile stays after a logout";
  EXPECT_EQ(player().AllFriends.size(), 2u);
  WriteAccount(Account("succeed", {FriendOf("4", "Di", "di"), FriendOf("2", "Bo", "bo")}));
  fbm().Login();
  // Waits until the new list is in place and both of its pictures are loaded. Only then is Cy's
  // picture let go, which makes it the last to arrive.
  ASSERT_TRUE(gametest::FramesUntilAnswered(*world.engine, [&] {
    return player().AllFriends.size() == 2 && player().AllFriends[0]->ID == "4" && player().AllFriends[0]->Avatar &&
           player().AllFriends[1]->Avatar;
  }));
  pictures.Release();
  Settle();
  const auto& friends = player().AllFriends;
  ASSERT_EQ(friends.size(), 2u);
  EXPECT_EQ(friends[0]->Name, "Di");
  EXPECT_EQ(Width(friends[0]->Avatar), 14);
  EXPECT_EQ(friends[1]->Name, "Bo");
  EXPECT_EQ(Width(friends[1]->Avatar), 10);
  EXPECT_EQ(fbm().LoadedFriendsList, friends) << "the list and the profile share the records";
}

TEST_F(Social, AFailingProfileRequestIsAskedAgainWithGrowingPauses) {
  LogInWithProfileErrors(3);
  // 1 + 2 + 4 seconds of pauses before the fourth request answers.
  int frames = 0;
  // The condition counts its own calls through the comma operator, so `frames` holds the number of
  // checks made until the profile is stored.
  ASSERT_TRUE(world.FramesUntil([&] { return ++frames, player().FacebookId == "100"; }, 60 * 30));
  EXPECT_EQ(fbm().profileTries(), 4);
  // Seven seconds of pauses are 420 frames at 60 a second. The upper bound of 480 leaves one
  // second for the login and the four requests.
  EXPECT_GE(frames, 60 * 7);
  EXPECT_LE(frames, 60 * 8);
}

TEST_F(Social, AProfileRequestThatNeverAnswersStopsAfterTenTries) {
  LogInWithProfileErrors(1000);
  // Ten tries have nine pauses between them: 1, 2, 4, 8, 16 and 32 seconds, then three of 60,
  // which is 243 seconds. Six minutes therefore go well past the last try, and an eleventh would
  // show in the count.
  world.Frames(60 * 60 * 6);  // six minutes: the pauses reach a minute and stay there
  EXPECT_EQ(fbm().profileTries(), FacebookManager::kProfileTries);
  EXPECT_EQ(player().FacebookId, "");
  EXPECT_TRUE(world.hub()->FacebookConnected) << "the login itself stands";
}

// Closing the service's screen has to bring back the time scale found when it opened, not simply
// 1: 0 for the paused game, 0.3 for slow motion.
TEST_F(Social, TheServiceScreenKeepsAPausedGamePausedAndSlowMotionSlow) {
  WriteAccount(Account("succeed"));
  world.EnterLevel(3);
  world.hub()->_lui->Pause();
  fbm().Login();
  Settle();
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_TRUE(world.hub()->Paused);
  world.hub()->_lui->Resume();
  EXPECT_EQ(Time::timeScale(), 1.0f);
  Time::SetTimeScale(0.3f);
  fbm().Login();
  world.Frames(5);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  world.Frames(kLoginFrames);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.3f);
}

TEST_F(Social, SharesAndInvitationsAreRecordedAndConfirmedOnScreen) {
  WriteAccount(Account("succeed"));
  world.EnterLevel(3);
  // The login comes first because the share pop-up is expected to open for a logged-in player.
  LogInAndSettle();
  world.popups().StartRoutine(world.popups().SpawnPopup("share", "", "", 0));
  ASSERT_TRUE(world.OpensWithin("share")) << "the share pop-up opens while logged in";
  ASSERT_TRUE(world.Click("Placeholder/FunctionButton"));
  world.Frames();
  GameObject* confirmation = world.engine->Find("SocialConfirmation");
  ASSERT_NE(confirmation, nullptr);
  EXPECT_EQ(confirmation->Find("Panel/Message")->GetComponent<Text>()->text, "Link shared");
  fbm().ShareDailyReward();
  fbm().ShareSettings();
  fbm().InviteFriends();
  // Three seconds outlast the two-second confirmation of the last call as well, since all three
  // calls are made in the same frame.
  world.Frames(60 * 3);
  EXPECT_EQ(world.engine->Find("SocialConfirmation"), nullptr) << "the confirmation goes after two seconds";
  std::string log = Log();
  // The leading space and the line end are part of the search. Without the line end, ".../share"
  // would also be found inside ".../share/daily-reward".
  for (const char* line : {" share https://example.invalid/pellavia/share\n",
                           " share https://example.invalid/pellavia/share/daily-reward\n",
                           " share https://example.invalid/pellavia/share/settings\n",
                           " invite https://example.invalid/store/android/pellavia preview=https://example.invalid/pellavia/icon.png\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\nin\n" << log;
}

TEST(SocialLoginScreen, InAWindowThePlayerAnswersOnTheServiceScreen) {
  gametest::DataDir data;
  PopupWorld world(data.path);
  std::ofstream(data.path + "/social.json") << R"({"login": "succeed", "profile": {"name": "Ada"}})";
  world.EnterLevel(3);
  // A service of the test's own, apart from the game's, with the windowed option that puts up a
  // screen with buttons.
  platform::SocialNetwork sdk({data.path, /*windowed=*/true});
  std::vector<bool> visibility;
  sdk.Init({}, [&](bool shown) { visibility.push_back(shown); });
  world.Frames(3);
  // Cancel goes first, so the second round also shows that a cancelled login can be followed by a
  // new one, and the service ends up logged in.
  for (const char* press : {"Window/Cancel", "Window/Continue"}) {
    std::vector<platform::LoginResult> answers;
    sdk.LogInWithReadPermissions({"public_profile"}, [&](platform::LoginResult r) { answers.push_back(r); });
    world.Frames(kLoginFrames);
    GameObject* screen = world.engine->Find("SocialLoginScreen");
    ASSERT_NE(screen, nullptr) << "it waits for the player, not for frames";
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(screen->Find("Window/Continue/Label")->GetComponent<Text>()->text, "Continue as Ada");
    ASSERT_TRUE(screen->Find(press)->GetComponent<Button>()->Click());
    world.Frames();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::string(press) == "Window/Cancel" ? platform::LoginResult::Cancelled
                                                                 : platform::LoginResult::LoggedIn);
    EXPECT_EQ(world.engine->Find("SocialLoginScreen"), nullptr);
  }
  // Each round hides the game once and shows it once, whichever button is pressed, so two rounds
  // give two pairs.
  EXPECT_EQ(visibility, (std::vector<bool>{false, true, false, true}));
  EXPECT_TRUE(sdk.IsLoggedIn());
}

}  // namespace

namespace {

// Boot with an earlier login remembered: the loading scene logs in, the profile goes to the
// statistics server with the social fields, the level asks for the friends' results by their ids,
// and the friends stand on the completion leaderboard with their own pictures.
TEST(WholeSession, AutoLoginAtBootPutsTheFriendsOnTheLeaderboard) {
  gametest::DataDir data;
  gametest::PictureServer pictures;
  gametest::StatsTestServer stats;
  for (auto [name, size] : {std::pair{"ada", 8}, std::pair{"bo", 10}, std::pair{"cy", 12}}) pictures.Add(name, size);
  json account = {{"login", "succeed"},
                  {"profile", {{"id", "100"}, {"name", "Ada Lind"}, {"gender", "female"}, {"email", "ada@example.org"}}},
                  {"picture", pictures.Url("ada")},
                  {"friends", {{{"id", "2"}, {"name", "Bo"}, {"picture", pictures.Url("bo")}},
                               {{"id", "3"}, {"name", "Cy"}, {"picture", pictures.Url("cy")}}}}};
  std::ofstream(data.path + "/social.json") << account.dump();
  // The ids "2" and "3" tie these results to the friends in the account, and so to their pictures.
  stats.SetReadAnswer(stats::BuildAnswer({{"Bo", "Bo F", 40, 3.5f, "2"}, {"", "Cy F", 30, 5.0f, "3"}}));
  PopupWorld world(data.path);
  stats.Use(*world.engine);
  // All four preferences are in place before scene 0 loads, as the boot has to find the created
  // character, the level to open and the remembered login.
  PlayerPrefs::SetInt(StoredKeys::kNewVersion, StoredKeys::kCurrentDataVersion);
  PlayerPrefs::SetInt(StoredKeys::kCharacterCreated, 1);
  PlayerPrefs::SetInt(StoredKeys::kLastLevelOpened, 3);
  PlayerPrefs::SetInt(StoredKeys::kFacebookAutoLogin, 1);
  ASSERT_TRUE(world.engine->scenes().LoadSceneNow(0).ok());
  ASSERT_TRUE(world.FramesUntil([&] { return world.level() && world.level()->setUpDone; }, 2000));
  GameManager& gm = *world.hub();
  EXPECT_TRUE(gm.FacebookConnected) << "logged in while the first level loaded";
  HttpClient* http = HttpModule::Current();
  ASSERT_TRUE(gametest::FramesUntilAnswered(*world.engine, [&] { return http->ActiveCount() == 0; }));
  world.Frames(3);

  // One single post has to carry all four fields. The fields are decoded first, so the values are
  // compared as plain text, "Ada Lind" with its space.
  bool profilePosted = false;
  for (const auto& post : stats.Requests("/stats/write")) {
    auto fields = stats::DecodeForm(post.body);
    ASSERT_TRUE(fields) << post.body;
    auto has = [&](const char* name, const char* value) {
      return std::find(fields->begin(), fields->end(), std::pair<std::string, std::string>{name, value}) != fields->end();
    };
    profilePosted |= has("playerIdPOST", "100") && has("playerFbNamePOST", "Ada Lind") &&
                     has("playerEmailPOST", "ada@example.org") && has("playerGenderPOST", "female");
  }
  EXPECT_TRUE(profilePosted);
  auto reads = stats.Requests("/stats/read");
  ASSERT_FALSE(reads.empty());
  // The first read is the one checked: the friends' ids must already be known when the level first
  // asks. The field repeats once per friend, and its order follows the account's list.
  auto read = stats::DecodeForm(reads.front().body);
  ASSERT_TRUE(read);
  std::vector<std::string> asked;
  for (const auto& [name, value] : *read)
    if (name == "allFriendsPOST[]") asked.push_back(value);
  EXPECT_EQ(asked, (std::vector<std::string>{"2", "3"}));

  // Asked again now that every picture is in, so the board does not depend on which came first.
  world.level()->StartRoutine(gm._lb->GetOtherPlayers(0));
  ASSERT_TRUE(gametest::FramesUntilAnswered(*world.engine, [&] { return http->ActiveCount() == 0; }));
  world.Frames(3);
  gm.CompletedCanvas->SetActive(true);
  gm._lb->CreateLeaderboard();
  GameObject* content = gm.CompletedCanvas->Find("RightSide/PlayersList/Content");
  std::map<std::string, int> pictureWidths;
  for (size_t i = 0; i < content->childCount(); ++i) {
    GameObject* row = content->GetChild(i);
    std::string name = row->Find("Name")->GetComponent<Text>()->text;
    auto* avatar = row->Find("AvatarHolder/AvatarMask/Avatar")->GetComponent<Image>();
    // A row without a picture adds no entry. Looking its name up below then gives 0, which fails
    // the comparison.
    if (avatar->spriteObject) pictureWidths[name] = avatar->spriteObject->width();
  }
  EXPECT_EQ(pictureWidths["Bo"], 10);
  EXPECT_EQ(pictureWidths["Cy F"], 12);
}

}  // namespace
