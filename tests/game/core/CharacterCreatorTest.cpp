// The character creator driven as a player would: typing, tapping genders and colours, then Play.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/app/Runner.h"
#include "engine/core/Prefs.h"
#include "engine/http/HttpModule.h"
#include "engine/ui/InputField.h"
#include "game/core/GameManager.h"
#include "game/progress/PlayerManager.h"
#include "game/progress/PlayerName.h"
#include "game/progress/SaveCodec.h"
#include "game/progress/SaveFiles.h"
#include "game/progress/StoredKeys.h"
#include "platform/SocialNetwork.h"
#include "tests/game/core/GameWorld.h"
#include "tests/game/online/StatsTestServer.h"

using namespace engine;
using gametest::GameWorld;

namespace {

// The position of the character creator in the scene list, as LoadSceneNow takes it.
constexpr int kCreatorScene = 1;

// Opens the creator scene on a given data folder and turns player actions into calls. Each action
// also runs frames, so its effect can be checked as soon as the call returns.
struct Creator {
  explicit Creator(const std::string& dataDir) : world(dataDir) {
    EXPECT_TRUE(world.engine->scenes().LoadSceneNow(kCreatorScene).ok());
    // Lets the freshly loaded scene run before a test touches its controls.
    world.Frames(2);
  }
  void Press(const std::string& pathOrName) {
    Status s = app::ButtonPresser()(pathOrName);
    EXPECT_TRUE(s.ok()) << s.message();
    world.Frames();
  }
  void Type(const std::string& text) {
    // ASSERT leaves only this helper, not the calling test; the failure is still recorded, but the
    // test goes on without the text.
    ASSERT_TRUE(app::FieldFocuser()("Name Input Field").ok());
    world.Feed([text](Input& in) { in.TypeText(text); });
    world.Frames();
  }
  // Waits at most 600 frames, so a level that never opens makes the test fail instead of hang.
  bool ReachedFirstLevel() {
    return world.FramesUntil([&] { return world.engine->activeScene().name() == "level_1"; }, 600);
  }
  // The profile in memory, which changes with each tap. SavedProfile below reads the stored copy,
  // which is what Play has to have written.
  PlayerManager& profile() { return *world.hub()->_pm; }
  GameWorld world;
};

// Loads the profile from disk through the game's own decoder. If nothing was saved it records the
// failure and returns a default profile, so the caller's checks still run without reading an empty
// optional.
save::PlayerData SavedProfile() {
  auto p = SaveFiles::Load<save::PlayerData>(SaveFiles::kPlayer, save::DecodePlayerData);
  EXPECT_TRUE(p.has_value()) << "the profile was saved";
  return p.value_or(save::PlayerData{});
}

// A player who changes nothing still gets a full profile: an empty name, male, and the starting
// colours.
TEST(CharacterCreator, PlayAtOnceSavesTheFirstRunProfileAndOpensTheFirstLevel) {
  gametest::DataDir data;
  Creator c(data.path);
  c.Press("Play");
  save::PlayerData p = SavedProfile();
  EXPECT_EQ(p.PlayerName, "");
  EXPECT_EQ(p.PlayerGender, save::PlayerGender::male);
  EXPECT_EQ(p.PlayerColor, "red1");
  EXPECT_EQ(p.ScooterColor, "grey1");
  EXPECT_EQ(p.AccessoriesColor, "grey1");
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kCharacterCreated), 1);
  EXPECT_TRUE(c.ReachedFirstLevel());
}

TEST(CharacterCreator, TheTypedNameGenderAndColoursAreSavedCleaned) {
  gametest::DataDir data;
  Creator c(data.path);
  // Around the name are spaces, an escape control character and the three UTF-8 bytes of U+202E,
  // which reverses text direction. Cleaning must remove all of them and leave the three letters.
  c.Type("  Ada\x1B\xE2\x80\xAE  \n");  // Return ends the editing
  EXPECT_EQ(c.profile().PlayerName, "Ada");
  c.Press("WomanGender");
  EXPECT_EQ(c.profile().PlayerGender, save::PlayerGender::female);
  // The full path says which colour list is meant, the character's or the scooter's.
  c.Press("CharacterCreator/CharacterColors/blue1");
  c.Press("CharacterCreator/ScooterColors/red2");
  EXPECT_EQ(c.profile().PlayerColor, "blue1");
  EXPECT_EQ(c.profile().ScooterColor, "red2");
  EXPECT_EQ(c.profile().AccessoriesColor, "red2") << "the accessories follow the scooter colour";
  GameObject* blue = c.world.engine->activeScene().Find("CharacterCreator/CharacterColors/blue1");
  GameObject* red = c.world.engine->activeScene().Find("CharacterCreator/CharacterColors/red1");
  ASSERT_TRUE(blue && red);
  // Exactly one mark should move: the new colour gains it and the starting colour, red1, loses it.
  EXPECT_TRUE(blue->FindChild("Selected")->activeSelf());
  EXPECT_FALSE(red->FindChild("Selected")->activeSelf());

  c.Press("Play");
  save::PlayerData p = SavedProfile();
  EXPECT_EQ(p.PlayerName, "Ada");
  EXPECT_EQ(p.PlayerGender, save::PlayerGender::female);
  EXPECT_EQ(p.PlayerColor, "blue1");
  EXPECT_EQ(p.ScooterColor, "red2");
}

// There is no newline in the typed text, so the field is still being edited when Play is pressed.
// The 30 letters also go past the limit, and the stored name must be cut to
// kPlayerNameMaxCharacters.
TEST(CharacterCreator, ANameTypedButNeverConfirmedIsStillTakenByPlay) {
  gametest::DataDir data;
  Creator c(data.path);
  c.Type(std::string(30, 'x'));
  c.Press("Play");
  EXPECT_EQ(SavedProfile().PlayerName, std::string(kPlayerNameMaxCharacters, 'x'));
}

TEST(CharacterCreator, ReenteringShowsTheStoredNameAndGender) {
  gametest::DataDir data;
  {
    // The inner block ends the first game before the second opens the same folder, so what the
    // second shows can only come from the stored files.
    Creator c(data.path);
    c.Type("Zoe\n");
    c.Press("WomanGender");
    c.Press("Play");
    ASSERT_TRUE(c.ReachedFirstLevel());
  }
  Creator again(data.path);
  auto* field = again.world.engine->activeScene().Find("CharacterCreator/Name Input Field")->GetComponent<InputField>();
  EXPECT_EQ(field->text, "Zoe");
  EXPECT_EQ(again.profile().PlayerGender, save::PlayerGender::female);
}

TEST(CharacterCreator, PlayRegistersThePlayerEvenThoughItsSceneIsGone) {
  gametest::DataDir data;
  gametest::StatsTestServer server;
  Creator c(data.path);
  // The engine is pointed at the local test server before the HTTP module is added and before Play
  // sends anything.
  server.Use(*c.world.engine);
  c.world.engine->AddModule(std::make_unique<HttpModule>());
  c.Type("Ada\n");
  c.Press("Play");
  // Waiting for the level first makes sure the creator scene has gone before the answer is
  // checked.
  ASSERT_TRUE(c.ReachedFirstLevel());
  ASSERT_TRUE(gametest::FramesUntilAnswered(*c.world.engine, [&] { return PlayerPrefs::GetInt(StoredKeys::kRegistered) == 1; }))
      << "the player-info post runs on the hub and is answered after the creator scene has closed";
  auto sent = server.Requests("/stats/write");
  // One press of Play must lead to one post, not a repeat.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].body.find("playerNamePOST=Ada"), std::string::npos) << sent[0].body;
}

TEST(CharacterCreator, ACancelledConnectEndsItsWaitAndALaterOneHidesTheButton) {
  gametest::DataDir data;
  // Rewrites the file that decides how the simulated login ends. The temporary stream closes at
  // the end of the statement, so the text is on disk before the next press.
  auto account = [&](const char* login) {
    std::ofstream(data.path + "/social.json")
        << "{\"login\": \"" << login << "\", \"profile\": {\"id\": \"7\", \"name\": \"Ada\", \"gender\": \"female\", \"email\": \"\"}}";
  };
  account("cancel");
  Creator c(data.path);
  GameObject* facebook = c.world.engine->activeScene().Find("CharacterCreator/Facebook");
  c.Press("Facebook");
  // Runs a little past the simulated login time, so the cancel has been delivered and the first
  // wait is over.
  c.world.Frames(platform::SocialNetwork::kHeadlessLoginFrames + 10);
  EXPECT_TRUE(c.world.hub()->FacebookCanceled);
  EXPECT_TRUE(facebook->activeSelf());
  // The same running game gets a different answer the second time, while the canceled flag from
  // the first attempt has already been set.
  account("succeed");
  c.Press("Facebook");
  ASSERT_TRUE(c.world.FramesUntil([&] { return c.world.hub()->FacebookConnected; }, 600));
  c.world.Frames(2);
  EXPECT_FALSE(facebook->activeSelf()) << "the new login's answer ends the new wait, not the old cancel";
}

TEST(CharacterCreator, TheConnectButtonShowsOnlyOnPhones) {
  for (const char* platform : {"android", "linux"}) {
    SCOPED_TRACE(platform);
    gametest::DataDir data;
    // The platform is written before the Creator is built, because the game starts inside its
    // constructor.
    std::ofstream(data.path + "/settings.json") << "{\"platform\": \"" << platform << "\"}";
    Creator c(data.path);
    GameObject* facebook = c.world.engine->activeScene().Find("CharacterCreator/Facebook");
    ASSERT_NE(facebook, nullptr);
    // The conversion to std::string makes this compare text; two char pointers would be compared
    // by address.
    EXPECT_EQ(facebook->activeSelf(), std::string(platform) == "android");
  }
}

}  // namespace
