/*
 * Pins down the scoring rules for rider tricks: how two headings compare, what a trick pays and
 * how it is announced, and when a rotation counts as a flip. Each table row becomes a test of its
 * own, fed straight to functions in tricks, so no game or scene has to start. Many rows sit just
 * beside a limit, so a shifted limit or rounding rule shows up as a failing row.
 */
#include <gtest/gtest.h>

#include "game/rider/TrickScoring.h"

namespace {

struct AngleCase {
  float to, from, expected;
};
class AngleDistanceTable : public ::testing::TestWithParam<AngleCase> {};

// The difference folds modulo 180 into -90 up to, but not including, 90. For 100 against 0: 100 +
// 90 = 190, modulo 180 is 10, less 90 gives -80.
TEST_P(AngleDistanceTable, FoldsIntoMinus90To90) {
  const AngleCase& c = GetParam();
  EXPECT_FLOAT_EQ(tricks::AngleDistance(c.to, c.from), c.expected) << c.to << " - " << c.from;
}
INSTANTIATE_TEST_SUITE_P(Tricks, AngleDistanceTable,
                         ::testing::Values(AngleCase{10, 0, 10}, AngleCase{0, 10, -10}, AngleCase{89, 0, 89},
                                           AngleCase{90, 0, -90},    // the upper end folds to the lower
                                           AngleCase{-90, 0, -90},   // the lower end stays
                                           AngleCase{100, 0, -80},   // a half turn apart is the same line
                                           AngleCase{-100, 0, 80},   // negative dividend: fmod keeps the sign, then +180
                                           AngleCase{-179, 179, 2},  // across the +-180 seam
                                           AngleCase{179, -179, -2}, AngleCase{30, 0, 30}, AngleCase{-270, 0, 90 - 180}));

struct BonusCase {
  const char* type;
  float seconds;
  int bonus;
  // Compared only for types that IsTimed accepts, so Front flip can carry 7 seconds and still list
  // 0 here.
  int shown;
  const char* message;
};
class BonusTable : public ::testing::TestWithParam<BonusCase> {};

TEST_P(BonusTable, BonusShownSecondsAndMessage) {
  const BonusCase& c = GetParam();
  int bonus = tricks::Bonus(c.type, c.seconds);
  EXPECT_EQ(bonus, c.bonus);
  if (tricks::IsTimed(c.type)) {
    EXPECT_EQ(tricks::ShownSeconds(c.seconds), c.shown);
  }
  EXPECT_EQ(tricks::Message(c.type, bonus, tricks::ShownSeconds(c.seconds)), c.message);
}
INSTANTIATE_TEST_SUITE_P(
    Tricks, BonusTable,
    ::testing::Values(BonusCase{"Wheelie", 1.73f, 18, 2, "18 - Wheelie(<color=#FAC710>2 sec</color>)"},
                      BonusCase{"Air time", 2.5f, 25, 2, "25 - Air time(<color=#FAC710>2 sec</color>)"},
                      BonusCase{"Air time", 1.73f, 18, 2, "18 - Air time(<color=#FAC710>2 sec</color>)"},
                      BonusCase{"Stoppie", 1.5f, 15, 2, "15 - Stoppie(<color=#FAC710>2 sec</color>)"},
                      BonusCase{"Stoppie", 3.5f, 35, 4, "35 - Stoppie(<color=#FAC710>4 sec</color>)"},
                      BonusCase{"Wheelie", 2.2f, 22, 2, "22 - Wheelie(<color=#FAC710>2 sec</color>)"},
                      BonusCase{"Back flip", 0, 50, 0, "50 - Back flip"}, BonusCase{"Front flip", 7, 50, 0, "50 - Front flip"},
                      BonusCase{"Somersault", 3, 0, 0, ""}));

struct FlipCase {
  float flip, first;
  const char* expected;  // nullptr: none yet
};
class FlipTable : public ::testing::TestWithParam<FlipCase> {};

// The sign of the turn picks the name, positive for a back flip and negative for a front flip.
// From a heading of 30 the limit is 270 + 30 = 300 in both directions, and reaching it exactly is
// enough.
TEST_P(FlipTable, AFlipNeeds270PlusTheTakeOffHeading) {
  const FlipCase& c = GetParam();
  const char* got = tricks::CompletedFlip(c.flip, c.first);
  EXPECT_STREQ(got ? got : "none", c.expected ? c.expected : "none") << c.flip << " from " << c.first;
}
INSTANTIATE_TEST_SUITE_P(Tricks, FlipTable,
                         ::testing::Values(FlipCase{269.9f, 0, nullptr}, FlipCase{270, 0, "Back flip"},
                                           FlipCase{-269.9f, 0, nullptr}, FlipCase{-270, 0, "Front flip"},
                                           FlipCase{299.9f, 30, nullptr}, FlipCase{300, 30, "Back flip"},
                                           FlipCase{-299.9f, 30, nullptr}, FlipCase{-300, 30, "Front flip"},
                                           FlipCase{-300, -30, "Front flip"}, FlipCase{0, 0, nullptr}));

}  // namespace
