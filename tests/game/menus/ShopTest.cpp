/*
 * Exercises the shop from its list building to selecting, claiming and saving, with a fresh world
 * and data folder for each test. Ownership is prepared in the shop manager's vectors, which run
 * parallel to the colour and accessory catalogues, and saved before the shop is first opened.
 * Opening builds the entries and, without a rewarded video, also claims whatever has been earned,
 * so settings must be in place before it. Results are read from the entries, the preview, the
 * player's data, the sound counts and the saved files.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "MenuWorld.h"
#include "engine/core/Prefs.h"
#include "engine/core/Files.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/progress/Catalogues.h"
#include "game/progress/PlayerManager.h"
#include "game/progress/SaveCodec.h"
#include "game/progress/SaveFiles.h"
#include "game/progress/StoredKeys.h"
#include "game/social/GooglePlayManager.h"
#include "platform/GameServices.h"
#include "platform/VideoAds.h"

using namespace engine;
using menutest::MenuWorld;

namespace {

// A few frames more than a headless video lasts, so its outcome has been handled by the time a
// test checks it.
constexpr int kAdFrames = platform::VideoAds::kHeadlessFrames + 3;

// Turns a catalogue name into the position shared by the unlocked, collected and worn vectors.
int Index(const char* accessory) { return Accessories::GetIndexByName(accessory); }

class Shop : public ::testing::Test {
 protected:
  // The world is started but the shop is not opened, which leaves each test room to prepare
  // ownership and settings first.
  void SetUp() override {
    world = std::make_unique<MenuWorld>(data.path);
    world->Start();
  }
  // Earned accessories, claimed or not, before the shop's first opening.
  void Earn(std::initializer_list<const char*> names, bool claimed) {
    // Loading fills the vectors so that they can be indexed, and saving at the end lets the state
    // survive a later load by the shop. Unlocked means earned; collected means the player has
    // claimed it.
    ShopManager& s = world->shop();
    s.LoadAccessories();
    for (const char* n : names) {
      s.AccessoriesUnlockedData[Index(n)] = true;
      s.AccessoriesCollectedData[Index(n)] = claimed;
    }
    s.SaveAccessories();
  }
  GameObject* AccessoryEntry(const char* name) const { return world->shop().AccessoriesContent->FindChild(name); }
  GameObject* ColorEntry(const std::string& name) const { return world->shop().ColorsContent->FindChild(name); }
  bool Selected(GameObject* entry) const { return entry->FindChild("Selected")->activeSelf(); }
  bool Wearing(const char* name) const { return world->hub()->_pm->PlayerAccessories[Index(name)]; }
  // Lists the children in hierarchy order, which is also drawing order: a later child covers an
  // earlier one.
  std::vector<std::string> PreviewChildren() const {
    std::vector<std::string> names;
    GameObject* body = world->shop().CharacterPreview.get();
    for (size_t i = 0; i < body->childCount(); ++i) names.push_back(body->GetChild(i)->name);
    return names;
  }

  // Declared before the world so that it is destroyed after it. The folder therefore outlives
  // everything that reads or writes it.
  gametest::DataDir data;
  std::unique_ptr<MenuWorld> world;
};

TEST_F(Shop, BuildsBothListsOnFirstOpening) {
  world->ui().OpenShop();
  ShopManager& s = world->shop();
  ASSERT_TRUE(s.ShopOpened);
  ASSERT_EQ(s.ColorsContent->childCount(), Colors::ColorsInfo().size());
  ASSERT_EQ(s.AccessoriesContent->childCount(), Accessories::AccessoriesInfo().size());
  // Entries follow catalogue order, so entry i, colour i and ColorsData[i] must describe the same
  // colour.
  for (size_t i = 0; i < Colors::ColorsInfo().size(); ++i) {
    GameObject* e = s.ColorsContent->GetChild(i);
    EXPECT_EQ(e->name, Colors::ColorsInfo()[i].ColorName);
    EXPECT_EQ(e->FindChild("Locked")->activeSelf(), !s.ColorsData[i]) << e->name;
  }
  EXPECT_TRUE(Selected(ColorEntry(world->hub()->_pm->PlayerColor)));
  // A second opening must reuse the entries. Building them again would double the child count.
  world->ui().CloseShop();
  world->ui().OpenShop();
  EXPECT_EQ(s.ColorsContent->childCount(), Colors::ColorsInfo().size()) << "built once";
}

TEST_F(Shop, ADeniedColourChangesNothingAndAnOwnedOneIsWornAndSaved) {
  world->ui().OpenShop();
  ShopManager& s = world->shop();
  std::string before = world->hub()->_pm->PlayerColor;
  // If every colour were owned, find would return the end and the difference would equal the size,
  // so the assertion below stops the test before the catalogue is indexed.
  int locked = static_cast<int>(std::find(s.ColorsData.begin(), s.ColorsData.end(), false) - s.ColorsData.begin());
  ASSERT_LT(locked, static_cast<int>(s.ColorsData.size()));
  const std::string lockedName = Colors::ColorsInfo()[locked].ColorName;
  auto sounds = world->SoundCounts();
  // The entry's name is the colour's name, so the press goes through the same button path a player
  // would use. The denied sound must grow by one and the normal one must not.
  ASSERT_TRUE(world->Press("GameManager/ShopCanvas/" + std::string(ShopManager::kColorsPath) + "/" + lockedName).ok());
  EXPECT_EQ(world->SoundCounts()["DeniedSFX"], sounds["DeniedSFX"] + 1);
  EXPECT_EQ(world->SoundCounts()["UISFX"], sounds["UISFX"]);
  EXPECT_EQ(world->hub()->_pm->PlayerColor, before);
  EXPECT_TRUE(Selected(ColorEntry(before)));

  int owned = -1;
  // Picks the last owned colour that is not being worn. The start value -1 makes the assertion
  // fail if there is none.
  for (int i = 0; i < static_cast<int>(s.ColorsData.size()); ++i)
    if (s.ColorsData[i] && Colors::ColorsInfo()[i].ColorName != before) owned = i;
  ASSERT_GE(owned, 0);
  const std::string name = Colors::ColorsInfo()[owned].ColorName;
  // Counted anew, because the denied press has already changed the totals.
  sounds = world->SoundCounts();
  ASSERT_TRUE(world->Press("GameManager/ShopCanvas/" + std::string(ShopManager::kColorsPath) + "/" + name).ok());
  EXPECT_EQ(world->SoundCounts()["UISFX"], sounds["UISFX"] + 1);
  EXPECT_TRUE(Selected(ColorEntry(name)));
  EXPECT_FALSE(Selected(ColorEntry(before)));
  EXPECT_EQ(s.CharacterPreview->GetComponent<Image>()->color, static_cast<Color>(Colors::GetColor(name)));
  // Reads the file back instead of the manager's memory, which proves that the choice was written
  // without closing the shop.
  auto saved = SaveFiles::Load<save::PlayerData>(SaveFiles::kPlayer, save::DecodePlayerData);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->PlayerColor, name);
}

TEST_F(Shop, SectionTabsChooseWhichColourTheListEdits) {
  world->ui().OpenShop();
  ShopManager& s = world->shop();
  ASSERT_TRUE(world->Press("GameManager/ShopCanvas/LeftSide/ColorSections/ScooterColors").ok());
  EXPECT_EQ(s.CurrentSection, "scooter");
  EXPECT_TRUE(Selected(ColorEntry(world->hub()->_pm->ScooterColor)));
  // The open section's tab has full opacity, 255, and another tab is dimmed to 150 with the same
  // grey. Tab index 2 is the scooter's.
  EXPECT_EQ(world->hub()->ShopCanvas->Find(ShopManager::kSectionTabs[2])->GetComponent<Image>()->color,
            Color::FromBytes(242, 242, 242, 255));
  EXPECT_EQ(world->hub()->ShopCanvas->Find(ShopManager::kSectionTabs[0])->GetComponent<Image>()->color,
            Color::FromBytes(242, 242, 242, 150));
}

TEST_F(Shop, OneHatAtATime) {
  Earn({"cap", "beanie"}, true);
  // Worn before the first opening, so the freshly built entry has to show it as selected.
  world->hub()->_pm->PlayerAccessories[Index("cap")] = true;
  world->ui().OpenShop();
  ShopManager& s = world->shop();
  EXPECT_TRUE(Selected(AccessoryEntry("cap")));
  // Both hats are already claimed, so selecting wears them instead of starting a claim. Choosing
  // the second removes the first, and choosing the same one again takes it off.
  s.SelectAccessory("", Index("beanie"), false);
  EXPECT_TRUE(Wearing("beanie"));
  EXPECT_FALSE(Wearing("cap"));
  EXPECT_TRUE(Selected(AccessoryEntry("beanie")));
  EXPECT_FALSE(Selected(AccessoryEntry("cap")));
  s.SelectAccessory("", Index("beanie"), false);
  EXPECT_FALSE(Wearing("beanie"));
  EXPECT_FALSE(Selected(AccessoryEntry("beanie")));
  EXPECT_TRUE(PreviewChildren().empty()) << "no hat left";
}

TEST_F(Shop, TwoTypesAreWornTogetherAndDrawnByDescendingSortOrder) {
  Earn({"bandana", "beanie"}, true);
  world->ui().OpenShop();
  ShopManager& s = world->shop();
  // The beanie is put on first, yet the bandana must come first among the preview's children. The
  // order comes from the sort order, not from the order of selection.
  s.SelectAccessory("", Index("beanie"), false);
  s.SelectAccessory("", Index("bandana"), false);
  EXPECT_TRUE(Wearing("beanie") && Wearing("bandana"));
  EXPECT_TRUE(Selected(AccessoryEntry("beanie")) && Selected(AccessoryEntry("bandana")));
  EXPECT_EQ(PreviewChildren(), (std::vector<std::string>{"bandana", "beanie"})) << "the beanie is drawn over the bandana";
  GameObject* beanie = s.CharacterPreview->FindChild("beanie");
  const AccessoryInfo& info = Accessories::AccessoriesInfo()[Index("beanie")];
  EXPECT_EQ(beanie->GetComponent<RectTransform>()->anchoredPosition, info.ShopSpawnPos);
  EXPECT_EQ(beanie->GetComponent<RectTransform>()->sizeDelta, Vector2(info.PrevSize, info.PrevSize));
  EXPECT_EQ(beanie->GetComponent<Image>()->color, static_cast<Color>(Colors::GetColor(s.SelectedAccessoryColor)));
}

TEST_F(Shop, AMaskTakesAFemaleRidersHairAway) {
  // Set before the shop opens so that the preview is made for this rider. Only the head without
  // hair fits under the mask.
  world->hub()->_pm->PlayerGender = save::PlayerGender::female;
  Earn({"mask", "cap"}, true);
  world->ui().OpenShop();
  ShopManager& s = world->shop();
  s.SelectAccessory("", Index("mask"), false);
  EXPECT_TRUE(world->hub()->RemoveHair);
  EXPECT_EQ(s.HeadPreview->GetComponent<Image>()->sprite, world->hub()->FindHead("FemaleNoHair"));
  // Changing another accessory must work out the hair again from everything worn, so the cap
  // cannot bring it back while the mask is on.
  s.SelectAccessory("", Index("cap"), false);
  EXPECT_TRUE(world->hub()->RemoveHair) << "the mask is still worn";
  s.SelectAccessory("", Index("mask"), false);
  EXPECT_FALSE(world->hub()->RemoveHair);
  EXPECT_EQ(s.HeadPreview->GetComponent<Image>()->sprite, world->hub()->FindHead("Female"));
}

// No rewarded video is made ready here, so opening the shop claims both accessories at once. The
// claim is also written to disk, and nothing is put on.
TEST_F(Shop, WithoutARewardedVideoOpeningClaimsEveryEarnedAccessory) {
  Earn({"cap", "helmet"}, false);
  world->ui().OpenShop();
  ShopManager& s = world->shop();
  EXPECT_TRUE(s.AccessoriesCollectedData[Index("cap")] && s.AccessoriesCollectedData[Index("helmet")]);
  EXPECT_FALSE(AccessoryEntry("cap")->FindChild("Uncollected")->activeSelf());
  auto saved = SaveFiles::Load<save::AccessorySave>(SaveFiles::kAccessories, save::DecodeAccessorySave);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->AccessoriesCollectedData[Index("helmet")]);
  EXPECT_FALSE(Wearing("cap")) << "claimed, not worn";
}

// readyAtTap says whether the video is still available when the accessory is tapped, and claimed
// what must result. In the "not_ready" row the tap claims without showing a video.
struct ClaimCase {
  const char* name;
  const char* outcome;
  bool readyAtTap;
  bool claimed;
};
// Inherits the fixture's world and helpers and adds only the parameter.
class Claim : public Shop, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(Claim, OnlyAVideoWatchedToTheEndClaims) {
  const ClaimCase& c = GetParam();
  Earn({"cap", "helmet"}, false);
  // Must be ready before opening, otherwise the opening itself would claim both accessories and
  // leave nothing to test.
  world->Set("platform.ads.rewardedReady", "true");
  world->Set("platform.ads.outcome", c.outcome);
  world->ui().OpenShop();
  ShopManager& s = world->shop();
  ASSERT_FALSE(s.AccessoriesCollectedData[Index("cap")]);
  EXPECT_TRUE(AccessoryEntry("cap")->FindChild("Uncollected")->activeSelf());
  // Withdraws the video between opening and tapping, the moment at which the shop has already left
  // the accessories unclaimed.
  if (!c.readyAtTap) world->Set("platform.ads.rewardedReady", "false");
  auto sounds = world->SoundCounts();
  s.SelectAccessory("", Index("cap"), false);
  EXPECT_EQ(world->SoundCounts()["SelectSFX"], sounds["SelectSFX"] + 1);
  auto* ads = world->engine->GetModule<platform::VideoAds>();
  EXPECT_EQ(ads->showing(), c.readyAtTap);
  // A second tap must not queue another video. If it did, one would still be showing after the
  // frames that cover a single video.
  if (c.readyAtTap) s.SelectAccessory("", Index("cap"), false);  // a second tap while the video shows
  world->Frames(kAdFrames);
  EXPECT_FALSE(ads->showing()) << "one claim, one video";
  // The pending claim must be dropped after a skipped or failed video too, or later taps would be
  // blocked.
  EXPECT_FALSE(s.claimPending());
  EXPECT_EQ(s.AccessoriesCollectedData[Index("cap")], c.claimed);
  EXPECT_EQ(s.AccessoriesCollectedData[Index("helmet")], c.claimed) << "a claim takes every earned accessory";
  EXPECT_EQ(AccessoryEntry("helmet")->FindChild("Uncollected")->activeSelf(), !c.claimed);
  EXPECT_FALSE(Wearing("cap"));
}
INSTANTIATE_TEST_SUITE_P(Shop, Claim,
                         ::testing::Values(ClaimCase{"finished", "finished", true, true},
                                           ClaimCase{"skipped", "skipped", true, false},
                                           ClaimCase{"failed", "failed", true, false},
                                           ClaimCase{"not_ready", "finished", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// After the skipped video the same tap must start a new one. Changing the outcome in between shows
// that the second result is the one that counts.
TEST_F(Shop, ASkippedClaimCanBeTriedAgain) {
  Earn({"cap"}, false);
  world->Set("platform.ads.rewardedReady", "true");
  world->Set("platform.ads.outcome", "skipped");
  world->ui().OpenShop();
  ShopManager& s = world->shop();
  s.SelectAccessory("", Index("cap"), false);
  world->Frames(kAdFrames);
  ASSERT_FALSE(s.AccessoriesCollectedData[Index("cap")]);
  world->Set("platform.ads.outcome", "finished");
  s.SelectAccessory("", Index("cap"), false);
  world->Frames(kAdFrames);
  EXPECT_TRUE(s.AccessoriesCollectedData[Index("cap")]);
}

TEST_F(Shop, EveryColourOwnedReportsFlashyOnce) {
  // Signing in comes first and gets two frames to complete, so the achievement can reach the game
  // service.
  world->hub()->_gpm->Login();
  world->Frames(2);
  ASSERT_TRUE(world->hub()->_gpm->IsSignedIn());
  ShopManager& s = world->shop();
  // "All colours owned" is trivially true for an empty list, so the check has to treat an empty
  // list as owning nothing.
  s.ColorsData.clear();
  s.CheckAchievements();
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kAchFlashy), 0) << "a colour list that did not load owns nothing";
  s.ColorsData.assign(Colors::ColorsInfo().size(), true);
  // Saved as well as set, so the full list still holds if opening the shop reads the file again.
  s.SaveColors();
  world->ui().OpenShop();
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kAchFlashy), 1);
  auto* services = world->engine->GetModule<platform::GameServices>();
  EXPECT_EQ(services->achievements().count(GPGSIds::achievement_flashy), 1u);
  std::string record = data.path + "/" + platform::GameServices::kRecordFile;
  world->ui().CloseShop();
  world->ui().OpenShop();
  auto text = files::ReadFile(record);
  ASSERT_TRUE(text.ok());
  // Counts the achievement's name in the service's record file, moving one character past each
  // hit. The shop has been opened twice by now, and a repeated report would make the count 2.
  size_t reports = 0;
  for (size_t at = text.value().find("achievement_flashy"); at != std::string::npos;
       at = text.value().find("achievement_flashy", at + 1))
    ++reports;
  EXPECT_EQ(reports, 1u) << "reported once, never again";
}

}  // namespace
