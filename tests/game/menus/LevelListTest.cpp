/*
 * Checks the level list of the menus against the progress records behind it, and the arithmetic
 * that sizes and scrolls that list. The world tests start a hub on a temporary data folder, edit
 * records in AllLevels directly, then have the list refreshed and read the result back from its
 * entries by child path. An edit made after the refresh would not reach the entries, so the order
 * is edit, refresh, check. Time formatting, centring offsets and grid validation are tested on
 * their own with fixed numbers.
 */
#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/progress/DynamicGrid.h"

#include <cmath>
#include "game/progress/SaveCodec.h"
#include "game/progress/SaveFiles.h"

using namespace engine;
using menutest::MenuWorld;

namespace {

// Entries are named by position plus one, so index 0 is "Level1". LockedOverlay1 marks a level
// whose openers are unfinished, while LockedOverlay2 belongs to the rewarded video and must stay
// hidden on levels that are still locked.
TEST(LevelList, FreshProgressOpensOnlyTheFirstLevel) {
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  int n = static_cast<int>(w.levels()->AllLevels.size());
  ASSERT_GE(n, 3);
  GameObject* list = w.hub()->LevelMenuCanvas->Find(LevelsManager::kListPath);
  ASSERT_EQ(static_cast<int>(list->childCount()), n);
  GameObject* first = w.Entry(0);
  EXPECT_EQ(first->name, "Level1");
  EXPECT_TRUE(w.Interactable(first));
  EXPECT_FALSE(w.Shown(first, "LockedOverlay1"));
  EXPECT_FALSE(w.Shown(first, "LockedOverlay2"));
  EXPECT_EQ(w.TextAt(first, "LeftSide/LevelNr"), "1");
  for (int i = 1; i < n; ++i) {
    GameObject* e = w.Entry(i);
    EXPECT_EQ(e->name, "Level" + std::to_string(i + 1));
    EXPECT_FALSE(w.Interactable(e)) << i;
    EXPECT_TRUE(w.Shown(e, "LockedOverlay1")) << i;
    EXPECT_FALSE(w.Shown(e, "LockedOverlay2")) << i;
  }
}

// One row of the truth table for the second overlay. It is expected when the platform is android
// or ios, a rewarded video is ready, the level has to be unlocked and it has not been unlocked
// yet.
struct UnlockCase {
  const char* name;
  const char* platform;
  bool rewardedReady, hasToBeUnlocked, unlocked;
  bool overlay2;
};
class Unlocking : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(Unlocking, FinishingALevelOpensTheNextOneWithTheAdOverlayOnlyOnAPhoneWithAVideoReady) {
  const UnlockCase& c = GetParam();
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  w.hub()->platform = c.platform;
  // Settings take JSON text, so the boolean is passed as the word and not as a C++ bool.
  w.Set("platform.ads.rewardedReady", c.rewardedReady ? "true" : "false");
  auto& all = w.levels()->AllLevels;
  all[1].HasToBeUnlocked = c.hasToBeUnlocked;
  all[1].Unlocked = c.unlocked;
  all[0].Completed = true;
  // Opening the menu re-evaluates the locks. The platform, the video setting and the records must
  // be in place before this call, because the list was already built during Start.
  w.ui().OpenLevelsMenu();
  GameObject* second = w.Entry(1);
  // The button stays pressable even when the video overlay covers the entry. That overlay does not
  // mean locked in the sense of LockedOverlay1.
  EXPECT_TRUE(w.Interactable(second));
  EXPECT_FALSE(w.Shown(second, "LockedOverlay1"));
  EXPECT_EQ(w.Shown(second, "LockedOverlay2"), c.overlay2);
  EXPECT_TRUE(w.Shown(w.Entry(2), "LockedOverlay1")) << "the level after stays locked";
}
// Two rows satisfy all four conditions and expect the overlay. The other four each break a single
// one: no unlock needed, desktop platform, no video ready, already unlocked.
INSTANTIATE_TEST_SUITE_P(LevelList, Unlocking,
                         ::testing::Values(UnlockCase{"plain", "android", true, false, false, false},
                                           UnlockCase{"ad_android", "android", true, true, false, true},
                                           UnlockCase{"ad_ios", "ios", true, true, false, true},
                                           UnlockCase{"ad_desktop", "linux", true, true, false, false},
                                           UnlockCase{"ad_no_video", "android", false, true, false, false},
                                           UnlockCase{"ad_already_unlocked", "android", true, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LevelList, ALevelOpensWhenAnyOfItsOpenersIsCompleted) {
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  auto& all = w.levels()->AllLevels;
  ASSERT_GE(all.size(), 4u);
  // The catalogue lets level 1 also open level 4; SpawnLevels has added level 3.
  all[3].UnlockedByLevels.insert(all[3].UnlockedByLevels.begin(), 0);
  // Index 3 now has openers 0 and 2. Finishing index 0 alone must open it, so the openers combine
  // as "or", while index 2 keeps its own unfinished opener and stays locked.
  all[0].Completed = true;
  w.ui().OpenLevelsMenu();
  EXPECT_TRUE(w.Interactable(w.Entry(3)));
  EXPECT_FALSE(w.Interactable(w.Entry(2)));
}

TEST(LevelList, StarsScoresTimesAndTheEnd) {
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  auto& all = w.levels()->AllLevels;
  Level& l = all[0];
  // With thresholds 1, 2 and 3 the pickup count equals the star count: 2 pickups reach the first
  // two thresholds and give 2 stars.
  l.Star1Threshold = 1, l.Star2Threshold = 2, l.Star3Threshold = 3;
  l.ConfirmedPickups = 2;
  EXPECT_EQ(w.levels()->StarsGotAmount(0), 0) << "not finished: no stars whatever the pickups";
  l.Completed = true;
  EXPECT_EQ(w.levels()->StarsGotAmount(0), 2);
  l.ConfirmedPickups = 3;
  EXPECT_EQ(w.levels()->StarsGotAmount(0), 3);
  l.ConfirmedPickups = 0;
  EXPECT_EQ(w.levels()->StarsGotAmount(0), 0);
  l.ConfirmedPickups = 2;
  l.BestScore = 345;
  l.BestTime = 75.5f;
  // Refreshes the first entry without opening the menu. No frame runs between the edits above and
  // the checks below, so this call has to carry the new values into the entry.
  w.levels()->SetUpLevel(false, nullptr, 0, false);
  GameObject* e = w.Entry(0);
  EXPECT_TRUE(w.Shown(e, "LeftSide/ActiveStars/Star1"));
  EXPECT_TRUE(w.Shown(e, "LeftSide/ActiveStars/Star2"));
  EXPECT_FALSE(w.Shown(e, "LeftSide/ActiveStars/Star3"));
  EXPECT_EQ(w.TextAt(e, "RightSide/ScoreHolder/Score"), "345");
  // 75.5 seconds is 1 minute, 15 seconds and 50 hundredths. A level without a best time shows
  // zeros in the same format.
  EXPECT_EQ(w.TextAt(e, "RightSide/TimeHolder/Time"), "01:15.50");
  EXPECT_EQ(w.TextAt(w.Entry(1), "RightSide/TimeHolder/Time"), "00:00.00");
  EXPECT_EQ(w.TextAt(w.Entry(1), "RightSide/ScoreHolder/Score"), "0");
  // The last entry shows the end sign in place of its score and time holders.
  GameObject* last = w.Entry(static_cast<int>(all.size()) - 1);
  EXPECT_TRUE(w.Shown(last, "RightSide/TheEnd"));
  EXPECT_FALSE(w.Shown(last, "RightSide/ScoreHolder"));
  EXPECT_FALSE(w.Shown(last, "RightSide/TimeHolder"));
}

TEST(LevelList, TimeFormat) {
  EXPECT_EQ(LevelsManager::FormatTime(75.5f), "01:15.50");
  EXPECT_EQ(LevelsManager::FormatTime(0), "00:00.00");
  // Hundredths are cut off, not rounded: 59.999 has 99.9 hundredths, and rounding would give 100,
  // which does not fit two digits.
  EXPECT_EQ(LevelsManager::FormatTime(59.999f), "00:59.99") << "never 100 hundredths";
  EXPECT_EQ(LevelsManager::FormatTime(600.25f), "10:00.25");
}

TEST(LevelList, CentringOffsetsForThirtyLevels) {
  const float h = 100;
  // One column, four rows: the current level's row c is shown from (c - 1.5) rows down.
  auto top = DynamicGrid::LevelsOffsets(30, 0, 1, 4, h);
  EXPECT_EQ(top.max, Vector2(0, 0));
  // Of 30 rows 4 are visible, so 26 rows of 100 are hidden and the two edges always lie 2600
  // apart. For row 1 the formula gives -0.5 rows, which is clamped to 0.
  EXPECT_EQ(top.min, Vector2(0, -2600));
  auto middle = DynamicGrid::LevelsOffsets(30, 9, 1, 4, h);
  EXPECT_FLOAT_EQ(middle.max.y, 8.5f * h);
  EXPECT_FLOAT_EQ(middle.min.y, 8.5f * h - 2600);
  // Rows 28 to 30 would ask for 26.5 rows or more, past the 26 hidden ones, so all three stop at
  // the end of the list.
  for (int current : {27, 28, 29}) {
    auto end = DynamicGrid::LevelsOffsets(30, current, 1, 4, h);
    EXPECT_FLOAT_EQ(end.max.y, 2600) << current;
    EXPECT_FLOAT_EQ(end.min.y, 0) << current;
  }
  EXPECT_FLOAT_EQ(DynamicGrid::LevelsOffsets(30, 26, 1, 4, h).max.y, 25.5f * h) << "row 27 is the last middle row";
  // Two columns: level index 9 is in row 5.
  EXPECT_FLOAT_EQ(DynamicGrid::LevelsOffsets(30, 9, 2, 4, h).max.y, 3.5f * h);
  // Fewer levels than visible rows: nothing to scroll, never a negative height.
  auto few = DynamicGrid::LevelsOffsets(2, 1, 1, 4, h);
  EXPECT_FLOAT_EQ(few.max.y, 0);
  EXPECT_FLOAT_EQ(few.min.y, 0);
}

// 20 rows with 5 visible hide 15 rows of 50, which is 750. Index 10 scrolls 7 rows, or 350, so
// indices 7 to 11 are visible and the wanted row is the fourth of them. Index 2 and index 19 hit
// the clamps at either end.
TEST(LevelList, LeaderboardCentring) {
  const float h = 50;
  auto near = DynamicGrid::LeaderboardOffsets(20, 2, 5, h);
  EXPECT_FLOAT_EQ(near.max.y, 0);
  EXPECT_FLOAT_EQ(near.min.y, -750);
  auto last = DynamicGrid::LeaderboardOffsets(20, 19, 5, h);
  EXPECT_FLOAT_EQ(last.max.y, 750);
  EXPECT_FLOAT_EQ(last.min.y, 0);
  auto mid = DynamicGrid::LeaderboardOffsets(20, 10, 5, h);
  EXPECT_FLOAT_EQ(mid.max.y, 350);
  EXPECT_FLOAT_EQ(mid.min.y, -400);
}

TEST(LevelList, GridCountsBelowOneAreRefused) {
  DynamicGrid grid;
  EXPECT_TRUE(grid.Validate().ok());
  grid.cols = 0;
  EXPECT_FALSE(grid.Validate().ok());
  // The column count is made valid again first, so the next refusal can come only from the row
  // count. Rows may be fractional, and 0.5 shows that the limit is one and not zero.
  grid.cols = 2;
  grid.rows = 0.5f;
  EXPECT_FALSE(grid.Validate().ok());
}

TEST(LevelList, TheGridFitsItsRowsAndTheListScrollsToTheCurrentLevel) {
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start(11);  // the last level: its row is at the end of the list
  w.ui().OpenLevelsMenu();
  GameObject* content = w.hub()->LevelMenuCanvas->Find(LevelsManager::kListPath);
  auto* grid = content->GetComponent<DynamicGrid>();
  ASSERT_NE(grid, nullptr);
  w.Frames(40);
  auto* layout = content->GetComponent<GridLayoutGroup>();
  auto* rect = content->GetComponent<RectTransform>();
  GameObject* viewport = content->parent();
  float visible = viewport->GetComponent<RectTransform>()->rect().height();
  // The cell height follows the viewport: a viewport 400 high with 4 rows would give cells of 100.
  EXPECT_NEAR(layout->cellSize.y, visible / grid->rows, 0.01f);
  int n = static_cast<int>(w.levels()->AllLevels.size());
  // The list's own size is set up for every row beyond the visible ones, but the centring on the
  // current level then sets the list's edges itself (checked below), so the size is not checked
  // after it.
  auto want = DynamicGrid::LevelsOffsets(n, w.hub()->CurrentLevel, grid->cols, grid->rows, layout->cellSize.y);
  // The expected edges come from LevelsOffsets itself, so this proves that the component applies
  // the function with the right level, grid and cell height. The function's own numbers are
  // checked in the centring tests.
  EXPECT_NEAR(rect->offsetMax().y, want.max.y, 0.01f);
  EXPECT_NEAR(rect->offsetMin().y, want.min.y, 0.01f);
}

}  // namespace
