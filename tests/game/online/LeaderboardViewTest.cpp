// The completion screen's leaderboard: rows, their order and looks, the player's drawn portrait, the
// house players, and the run report's copy of the board.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/online/VelmoraPlayers.h"
#include "game/progress/Catalogues.h"
#include "tests/game/online/OnlineWorld.h"

using namespace engine;
using onlinetest::OnlineWorld;

namespace {

// A board whose friends' answer has been handled (nobody answers: eight house players).
class LeaderboardView : public ::testing::Test {
 protected:
  void SetUp() override {
    // The failing answer is set before the level exists, so no read can succeed. Settle then waits
    // until nothing is in flight, which keeps a late answer from changing the list in the middle
    // of a test.
    online.server.SetReadAnswer("", 503);
    lm = online.Enter();
    online.Settle();
    lb = &online.board();
  }
  GameObject* Content() { return online.hub().CompletedCanvas->Find("RightSide/PlayersList/Content"); }
  // After Build, row i belongs to AllPlayers[i], because the list itself is put in order before
  // its rows are made.
  GameObject* Row(size_t i) { return Content()->GetChild(i); }
  static std::string TextAt(GameObject* row, const char* path) {
    GameObject* o = row->Find(path);
    return o && o->GetComponent<Text>() ? o->GetComponent<Text>()->text : "<none>";
  }
  static Image* ImageAt(GameObject* row, const char* path) {
    GameObject* o = row->Find(path);
    return o ? o->GetComponent<Image>() : nullptr;
  }
  // CreateLeaderboard adds the player to AllPlayers, sorts the list and makes the rows, so names,
  // scores and the list must be set up before this call.
  void Build() {
    online.hub().CompletedCanvas->SetActive(true);
    lb->CreateLeaderboard();
  }

  OnlineWorld online;
  LevelManager* lm = nullptr;
  Leaderboard* lb = nullptr;
};

TEST_F(LeaderboardView, OfflineShowsEightDistinctHousePlayersAndThePlayer) {
  ASSERT_EQ(lb->AllPlayers.size(), 8u);
  std::set<std::string> names;
  const auto& roster = VelmoraPlayers::instance->AllLevelsAllPlayers[0].AllLevelPlayers;
  for (const LeaderboardPlayer& p : lb->AllPlayers) {
    names.insert(p.Name);
    // House players carry the prefix "Velmora " on the board, so it is put back on before
    // comparing with the roster.
    auto house = std::find_if(roster.begin(), roster.end(), [&](const VelmoraPlayer& v) { return "Velmora " + v.Name == p.Name; });
    ASSERT_NE(house, roster.end()) << p.Name;
    EXPECT_EQ(p.HighScore, house->HighScore);
    EXPECT_FLOAT_EQ(p.BestTime, house->BestTime);
    // The position in the roster picks the picture, not the position on the board: the third
    // roster entry wears Avatars[2] wherever it is ranked.
    EXPECT_EQ(p.Avatar.path, online.hub().Avatars[static_cast<size_t>(house - roster.begin())]) << "player k wears Avatars[k]";
  }
  EXPECT_EQ(names.size(), 8u);

  online.player().PlayerName = "Mira";
  Build();
  // Eight house players and the player, who joins the list only when the board is built.
  ASSERT_EQ(Content()->childCount(), 9u);
  for (size_t i = 0; i < 9; ++i) {
    const LeaderboardPlayer& p = lb->AllPlayers[i];
    EXPECT_EQ(Row(i)->name, "LeaderboardItem" + std::to_string(i));
    EXPECT_EQ(TextAt(Row(i), "Name"), p.Name);
    EXPECT_EQ(TextAt(Row(i), "ScoreHolder/ScoreText"), std::to_string(p.HighScore));
    EXPECT_EQ(TextAt(Row(i), "TimeHolder/TimeText"), LevelManager::FloatToTimeString(p.BestTime));
    if (i > 0) {
      const LeaderboardPlayer& before = lb->AllPlayers[i - 1];
      // The higher score comes first and the shorter time breaks a tie. Full ties are allowed in
      // either order here; the next test pins them down.
      EXPECT_TRUE(before.HighScore > p.HighScore || (before.HighScore == p.HighScore && before.BestTime <= p.BestTime)) << i;
    }
  }
  lb->HandleFriendsAnswer("");  // an answer after the board was built
  EXPECT_EQ(Content()->childCount(), 9u) << "rows arriving late are not shown";
  EXPECT_EQ(lb->BuiltRows.size(), 9u);
}

TEST_F(LeaderboardView, EqualScoresSortByTimeThenKeepArrival) {
  // Listed out of order on purpose: "fast" must overtake "slow" on time alone, while "first" and
  // "second" tie completely and must keep their order.
  lb->AllPlayers = {{"slow", 50, 9.0f, {}, false}, {"fast", 50, 4.0f, {}, false},
                    {"first", 20, 5.0f, {}, false}, {"second", 20, 5.0f, {}, false}, {"top", 80, 30, {}, false}};
  Level& rec = online.world.record();
  // The player's record equals the two tied rows, 20 points in 5 seconds, so only the order of
  // arrival can place it last.
  rec.BestScore = 20;
  rec.BestTime = 5.0f;
  // A name of nothing but a space counts as no name, and the row falls back to "You".
  online.player().PlayerName = " ";
  Build();
  std::vector<std::string> order;
  for (const auto& p : lb->AllPlayers) order.push_back(p.Name);
  EXPECT_EQ(order, (std::vector<std::string>{"top", "fast", "slow", "first", "second", "You"}))
      << "the player's row comes after others equal in score and time";
  EXPECT_EQ(TextAt(Row(5), "Name"), "You");
}

TEST_F(LeaderboardView, AFriendsNameShowsAsTypedNeverAsMarkup) {
  lb->AllPlayers = {{"<color=#FF0000>Eve</color> <b>Top</b>", 90, 3.0f, {}, false}};
  Build();
  Text* name = Row(0)->Find("Name")->GetComponent<Text>();
  // The tags must survive as plain characters; stripping them would be as wrong as applying them.
  EXPECT_EQ(name->text, "<color=#FF0000>Eve</color> <b>Top</b>");
  EXPECT_FALSE(name->richText) << "a name from the server cannot restyle the board";
}

TEST_F(LeaderboardView, ThePlayersRowIsColouredAndShowsTheDrawnHeadWithItsAccessories) {
  PlayerManager& pm = online.player();
  // The body and the accessories get different colours, so a mix-up between the two shows in the
  // checks on the head and the cap.
  pm.PlayerColor = "red1";
  pm.AccessoriesColor = "blue1";
  // The list is sized to the catalogue first, because the next line writes into it by catalogue
  // index.
  pm.PlayerAccessories.assign(Accessories::AccessoriesInfo().size(), false);
  for (const char* worn : {"glassesHead", "cap", "bandana", "watch"}) pm.PlayerAccessories[Accessories::GetIndexByName(worn)] = true;
  lb->AllPlayers.resize(2);
  Build();
  // Row 0 serves as the sample of an ordinary row, which holds only while the player is not ranked
  // first.
  Color templateBg = ImageAt(Row(0), "Bg")->color;
  GameObject* mine = nullptr;
  for (size_t i = 0; i < Content()->childCount(); ++i)
    if (lb->AllPlayers[i].LocalPlayer) mine = Row(i);
    else EXPECT_EQ(ImageAt(Row(i), "Bg")->color, templateBg);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(ImageAt(mine, "Bg")->color, Color::FromBytes(18, 205, 212, 255));
  // The two masks exclude each other: the drawn portrait shows only while the ordinary picture is
  // hidden.
  EXPECT_FALSE(mine->Find("AvatarHolder/AvatarMask")->activeSelf());
  EXPECT_TRUE(mine->Find("AvatarHolder/PlayerAvatarMask")->activeSelf());

  Image* head = ImageAt(mine, "AvatarHolder/PlayerAvatarMask/LocalPlayerAvatar/Head");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->sprite, online.hub().CurrentHead());
  EXPECT_EQ(head->color, Color(Colors::GetColor("red1")));
  // Highest sort order first, so the lowest is drawn on top; the watch is not shown on the board.
  GameObject* headObject = mine->Find("AvatarHolder/PlayerAvatarMask/LocalPlayerAvatar/Head");
  std::vector<std::string> children;
  for (size_t i = 0; i < headObject->childCount(); ++i) children.push_back(headObject->GetChild(i)->name);
  // The order differs from the one in which they were put on above, so it has to come from the
  // sort order.
  EXPECT_EQ(children, (std::vector<std::string>{"bandana", "glassesHead", "cap"}));
  GameObject* cap = headObject->FindChild("cap");
  const AccessoryInfo& capInfo = Accessories::AccessoriesInfo()[Accessories::GetIndexByName("cap")];
  auto* rect = cap->GetComponent<RectTransform>();
  EXPECT_EQ(rect->anchoredPosition, capInfo.ShopSpawnPos);
  // PrevSize is a single number used for both sides, so accessories are laid out in a square.
  EXPECT_EQ(rect->sizeDelta, Vector2(capInfo.PrevSize, capInfo.PrevSize));
  EXPECT_FLOAT_EQ(cap->transform.localRotation, static_cast<float>(capInfo.SpawnRot));
  EXPECT_EQ(cap->GetComponent<Image>()->sprite, online.hub().GetAccessorySprite("cap"));
  EXPECT_EQ(cap->GetComponent<Image>()->color, Color(Colors::GetColor("blue1")));
}

// Contrast of two opaque colours as the web's accessibility guidelines measure it: 1 (none) to 21.
double ContrastRatio(Color a, Color b) {
  // Turns a stored sRGB channel into linear light: a straight line near black and a power curve
  // above it.
  auto channel = [](float c) { return c <= 0.04045f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  // The weights add up to 1, so white has luminance 1 and black 0.
  auto luminance = [&](Color c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b); };
  double x = luminance(a), y = luminance(b);
  // Taking the larger over the smaller makes the order of the arguments irrelevant. White on black
  // gives 1.05 / 0.05 = 21, and two equal colours give 1.
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The rows' texts are small (32-36 units): each needs the guidelines' 4.5:1 for body text against
// its row, the player's cyan row included.
TEST_F(LeaderboardView, EveryRowsTextsReadAgainstItsBackground) {
  Build();
  // At least two rows are needed for the check to cover a house player's background as well as the
  // player's own.
  ASSERT_GT(Content()->childCount(), 1u);
  for (size_t i = 0; i < Content()->childCount(); ++i) {
    SCOPED_TRACE(lb->AllPlayers[i].Name);
    Color bg = ImageAt(Row(i), "Bg")->color;
    for (const char* path : {"Name", "ScoreHolder/ScoreText", "TimeHolder/TimeText"}) {
      Text* text = Row(i)->Find(path)->GetComponent<Text>();
      ASSERT_NE(text, nullptr) << path;
      EXPECT_GE(ContrastRatio(text->color, bg), 4.5) << path;
    }
  }
}

TEST_F(LeaderboardView, ASocialNetworkPictureReplacesTheDrawnHead) {
  // The smallest sprite that counts as a loaded picture. It has no texture, since the test
  // compares which object the row holds and not what is drawn.
  struct Still : Sprite {
    std::string n = "photo";
    const std::string& name() const override { return n; }
    int width() const override { return 4; }
    int height() const override { return 4; }
    bool placeholder() const override { return false; }
    const Texture* TextureFor(int, int) override { return nullptr; }
  };
  std::shared_ptr<Sprite> picture = std::make_shared<Still>();  // the row shows the very picture given
  online.player().FacebookPicture = picture;
  online.hub().FacebookConnected = true;
  // With the list emptied, the only row built is the player's, so Row(0) is known to be theirs.
  lb->AllPlayers.clear();
  Build();
  ASSERT_EQ(Content()->childCount(), 1u);
  EXPECT_EQ(ImageAt(Row(0), "AvatarHolder/AvatarMask/Avatar")->spriteObject, picture);
  EXPECT_TRUE(Row(0)->Find("AvatarHolder/AvatarMask")->activeSelf());
  EXPECT_FALSE(Row(0)->Find("AvatarHolder/PlayerAvatarMask")->activeSelf());

  // The picture is still stored on the player, so the missing avatar is down to the connection
  // flag alone.
  online.hub().FacebookConnected = false;  // logged out: the picture is not used
  EXPECT_FALSE(lb->GetLocalPlayerAvatar());
}

TEST_F(LeaderboardView, HousePlayersAreTakenOnceEachAndNeverPastTheRoster) {
  lb->AllPlayers.clear();
  lb->AddVelmoraPlayers(3);
  EXPECT_EQ(lb->AllPlayers.size(), 3u);
  lb->AllPlayers.clear();
  // Twelve are asked for but the roster has eight, so the count is capped instead of starting
  // again from the top.
  lb->AddVelmoraPlayers(12);
  EXPECT_EQ(lb->AllPlayers.size(), 8u) << "more than the roster holds lists each once";
  std::set<std::string> names;
  for (const auto& p : lb->AllPlayers) names.insert(p.Name);
  EXPECT_EQ(names.size(), 8u);

  lb->AllPlayers.clear();
  online.hub().CurrentLevel = 29;
  // Zero does not mean none: it brings in the whole roster, here at index 29, the last level that
  // has one.
  lb->AddVelmoraPlayers(0);
  EXPECT_EQ(lb->AllPlayers.size(), 8u) << "the last roster level";
  // Covers both ends of the range: 30 is the first index past the roster, and -1 lies below it.
  for (int past : {30, 31, -1}) {
    lb->AllPlayers.clear();
    online.hub().CurrentLevel = past;
    // Captured afresh on each pass, so every index has to log its own message.
    log::Capture logged;
    lb->AddVelmoraPlayers(0);
    EXPECT_TRUE(lb->AllPlayers.empty()) << past;
    EXPECT_TRUE(logged.Contains("house roster has no players for level index " + std::to_string(past))) << logged.text;
  }
}

// The list scrolls while the completed screen opens so the player's row is inside the visible part.
TEST_F(LeaderboardView, ThePlayersRowIsScrolledIntoView) {
  Level& rec = online.world.record();
  rec.BestScore = 0;
  rec.BestTime = 99;  // last of nine rows, below the five that fit
  online.hub().LevelState = "completed";
  // The start is moved back by the same 99 seconds as the record, so the finished run does not
  // bring a better time that could lift the row from last place.
  lm->StartTime = Time::time() - 99;
  lm->GameOver();
  ASSERT_EQ(Content()->childCount(), 9u);
  ASSERT_TRUE(lb->AllPlayers.back().LocalPlayer);
  online.world.Frames(120);  // the opening animation
  RectF visible = online.hub().CompletedCanvas->Find("RightSide/PlayersList")->GetComponent<RectTransform>()->screenRect();
  RectF mine = Row(8)->GetComponent<RectTransform>()->screenRect();
  RectF first = Row(0)->GetComponent<RectTransform>()->screenRect();
  // Screen pixels, y down.
  EXPECT_GE(mine.y, visible.y - 1) << "top of the player's row";
  // One pixel of slack on either edge allows for rounding in the layout.
  EXPECT_LE(mine.y + mine.h, visible.y + visible.h + 1) << "bottom of the player's row";
  // The player's row could also be visible if all nine fitted, so the first row must have moved
  // above the visible part.
  EXPECT_LT(first.y, visible.y) << "the list has scrolled past its first row";
}

TEST_F(LeaderboardView, TheRunReportListsTheLastBoardBuilt) {
  // The quotes in the name check that the report escapes text. The times 3.5 and 2.25 are exact in
  // binary, so they can be compared without a tolerance.
  lb->AllPlayers = {{"Ann \"A\"", 40, 3.5f, {}, false}};
  Level& rec = online.world.record();
  rec.BestScore = 10;
  rec.BestTime = 2.25f;
  online.player().PlayerName = "Mira";
  Build();
  lb->AllPlayers.clear();  // the next level load empties the list; the report keeps the board shown
  std::string field;
  for (auto& [key, produce] : report::Fields())
    if (key == "Leaderboard") field = produce();
  ASSERT_FALSE(field.empty()) << "no Leaderboard field in the report";
  // Both sides are parsed first, so spacing and the order of the keys do not matter, but the order
  // of the rows does.
  EXPECT_EQ(nlohmann::json::parse(field), nlohmann::json::parse(R"([
    {"Name": "Ann \"A\"", "HighScore": 40, "BestTime": 3.5, "LocalPlayer": false},
    {"Name": "Mira", "HighScore": 10, "BestTime": 2.25, "LocalPlayer": true}])"));
}

}  // namespace
