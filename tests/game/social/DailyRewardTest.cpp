/*
 * Checks the daily reward that a level load can pay: the day count goes up, that day's colour is
 * granted, a pop-up is requested and reminders are scheduled. The tests prepare stored
 * preferences, enter a level in a headless world, then read back the preferences, the shop and the
 * pop-up. Preferences are written after the world is built and before the load, because the load
 * is what evaluates them. The last group tests the tick and calendar conversions that these stored
 * times depend on.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "SocialWorld.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Image.h"
#include "game/core/GameManager.h"
#include "game/progress/Catalogues.h"
#include "game/progress/ShopManager.h"
#include "platform/Notifications.h"

using namespace engine;
using gametest::PopupWorld;

namespace {

// Offsets are in clock ticks, so they can be subtracted from NowTicks() directly.
constexpr std::int64_t kHour = localclock::kTicksPerHour;
constexpr std::int64_t kMinute = kHour / 60;

struct RewardCase {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  int daysBefore;
  const char* lastOpened;  // "" for none, "ago" to use agoTicks, anything else stored as is
  std::int64_t agoTicks;   // how long before now the last level load was (negative: in the future)
  // The expected count after the load; when opens is true it is also the day whose colour must now
  // be owned.
  int daysAfter;
  bool opens;
};

class DailyReward : public ::testing::TestWithParam<RewardCase> {};

// Days count from 1 while the colour list counts from 0. A colour name without an index, or an
// index past the shop's list, reads as not owned; a day beyond the reward list makes at() throw.
bool Owns(GameManager& gm, int day) {
  int index = Colors::GetColorIndexByName(gm.DailyRewardColors.at(day - 1));
  return index >= 0 && index < static_cast<int>(gm._sm->ColorsData.size()) && gm._sm->ColorsData[index];
}

// Runs one load against a prepared streak. The data folder is declared before the world, so it is
// destroyed after the world that uses it.
TEST_P(DailyReward, ALevelLoadCountsADayOnlyAfterTwentyFourHours) {
  const RewardCase& c = GetParam();
  gametest::DataDir data;
  PopupWorld world(data.path);
  PlayerPrefs::SetInt(StoredKeys::kDaysInRow, c.daysBefore);
  std::int64_t before = localclock::NowTicks() - c.agoTicks;
  std::string stored = std::string(c.lastOpened) == "ago" ? std::to_string(before) : c.lastOpened;
  // Deleting the key stands for a profile that never loaded a level, which differs from a key
  // holding unreadable text.
  if (stored.empty()) PlayerPrefs::DeleteKey(StoredKeys::kLastOpened);
  else PlayerPrefs::SetString(StoredKeys::kLastOpened, stored);
  world.EnterLevel(3);
  world.Frames(2);
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kDaysInRow), c.daysAfter);
  EXPECT_EQ(world.popups().OpenKind(), c.opens ? "daily" : "");
  GameManager& gm = *world.hub();
  if (c.opens) {
    EXPECT_TRUE(Owns(gm, c.daysAfter)) << "the day's colour is granted";
    EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kShowBadge), 1);
  } else if (c.daysAfter > 0 && c.daysAfter < 5) {
    // Asks about the following day, so the branch stops at 4: after day 5 there is no sixth colour
    // to look up.
    EXPECT_FALSE(Owns(gm, c.daysAfter + 1)) << "no colour without a new day";
  }
  auto last = localclock::ParseTicks(PlayerPrefs::GetString(StoredKeys::kLastOpened));
  ASSERT_TRUE(last.has_value());
  // A load moves the stored time to now even when no day is counted, as after 23 hours, so the
  // wait runs from the last level load and not from the last reward. A stored time in the future
  // is left as it was. Unreadable text is replaced by the current time without paying.
  if (c.agoTicks < 0 && std::string(c.lastOpened) == "ago")
    EXPECT_EQ(*last, before) << "a clock moved back keeps the later time";
  else
    EXPECT_NEAR(static_cast<double>(*last), static_cast<double>(localclock::NowTicks()), 5.0 * 1e7);
}

// The 23-hour row and the row a minute over 24 hours bracket the waiting time. A count of 0 pays
// after just one hour, and a count of 5 neither grows nor opens the pop-up, even after 48 hours.
INSTANTIATE_TEST_SUITE_P(
    Days, DailyReward,
    ::testing::Values(RewardCase{"fresh_profile", 0, "", 0, 1, true},
                      RewardCase{"day1_after_23h", 1, "ago", 23 * kHour, 1, false},
                      RewardCase{"day1_after_24h", 1, "ago", 24 * kHour + kMinute, 2, true},
                      RewardCase{"day2_after_24h", 2, "ago", 24 * kHour + kMinute, 3, true},
                      RewardCase{"day3_after_30h", 3, "ago", 30 * kHour, 4, true},
                      RewardCase{"day4_after_24h", 4, "ago", 24 * kHour + kMinute, 5, true},
                      RewardCase{"day5_after_48h", 5, "ago", 48 * kHour, 5, false},
                      RewardCase{"zero_days_always_pays", 0, "ago", 1 * kHour, 1, true},
                      RewardCase{"clock_moved_back_a_day", 2, "ago", -25 * kHour, 2, false},
                      RewardCase{"clock_moved_back_an_hour", 2, "ago", -1 * kHour, 2, false},
                      RewardCase{"last_opened_not_a_number", 2, "yesterday", 0, 2, false},
                      RewardCase{"last_opened_too_large", 2, "99999999999999999999999", 0, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Two days stored and 25 hours passed make this load day 3. Days 1 and 2 then show a checkmark,
// day 3 its colour without a lock, and days 4 and 5 their colours with a lock.
TEST(DailyRewardPopup, DayThreeShowsTwoChecksAndTwoLocks) {
  gametest::DataDir data;
  PopupWorld world(data.path);
  PlayerPrefs::SetInt(StoredKeys::kDaysInRow, 2);
  PlayerPrefs::SetString(StoredKeys::kLastOpened, std::to_string(localclock::NowTicks() - 25 * kHour));
  world.EnterLevel(3);
  ASSERT_TRUE(world.OpensWithin("daily"));
  GameObject* middle = world.open()->Find("Placeholder/Middle");
  for (int d = 1; d <= 5; ++d) {
    GameObject* day = middle->FindChild("Day" + std::to_string(d));
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->FindChild("Checkmark")->activeSelf(), d < 3) << d;
    EXPECT_EQ(day->FindChild("ColorIcon")->activeSelf(), d >= 3) << d;
    EXPECT_EQ(day->FindChild("Locked")->activeSelf(), d > 3) << d;
    Color tint = day->FindChild("ColorIcon")->GetComponent<Image>()->color;
    Color expected = Colors::GetColor(world.hub()->DailyRewardColors[d - 1]);
    EXPECT_NEAR(tint.r, expected.r, 1e-3) << d;
    EXPECT_NEAR(tint.g, expected.g, 1e-3) << d;
  }
  EXPECT_TRUE(world.open()->Find("Placeholder/FunctionButton/Overlay")->activeSelf()) << "sharing needs a login";
}

TEST(DailyRewardPopup, TheColourIsGrantedEvenWhenThePopupNeverOpens) {
  gametest::DataDir data;
  PopupWorld world(data.path);
  // The first load must not count a day, or the daily pop-up would compete with the info one. The
  // final count of 2, not 3, confirms that it didn't.
  gametest::RewardAlreadyTakenToday();
  PlayerPrefs::SetInt(StoredKeys::kDaysInRow, 1);
  world.EnterLevel(3);
  world.Spawn("info");
  ASSERT_TRUE(world.OpensWithin("info"));
  // Back-dated only after the first load, since a level load stamps this key with the current
  // time.
  PlayerPrefs::SetString(StoredKeys::kLastOpened, std::to_string(localclock::NowTicks() - 25 * kHour));
  world.EnterLevel(4);  // the info pop-up survives the scene change and keeps the daily one waiting
  world.Frames(10);
  EXPECT_EQ(world.popups().OpenKind(), "info");
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kDaysInRow), 2);
  EXPECT_TRUE(Owns(*world.hub(), 2));
  // The grant is saved at once: a new shop reads it from the colours file.
  ShopManager fresh;
  fresh.LoadColors();
  int index = Colors::GetColorIndexByName(world.hub()->DailyRewardColors[1]);
  ASSERT_LT(index, static_cast<int>(fresh.ColorsData.size()));
  EXPECT_TRUE(fresh.ColorsData[index]);
}

// A count of 0 makes the load pay whatever the last opening time was. The service here is a second
// one on the same data folder, so it sees what the game scheduled, and a list of exactly two shows
// that the old reminder is gone.
TEST(Reminders, ADailyRewardSchedulesTwoRemindersAndReplacesOldOnes) {
  gametest::DataDir data;
  PopupWorld world(data.path);
  platform::Notifications service(data.path);
  ASSERT_TRUE(service.Schedule({"old", "old reminder", 5, "", "clock", "#000000FF", true}).ok());
  PlayerPrefs::SetInt(StoredKeys::kDaysInRow, 0);
  // Taken on both sides of the load, the two times bound the moment of scheduling, so the due
  // times can be checked without knowing it exactly.
  long long before = static_cast<long long>(std::time(nullptr));
  world.EnterLevel(3);
  long long after = static_cast<long long>(std::time(nullptr));
  auto list = service.Scheduled();
  ASSERT_EQ(list.size(), 2u);
  // Seconds until the first and second reminder; the loop below also requires the list to hold
  // them in this order.
  const long long ahead[] = {24 * 3600, 36 * 3600};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(list[i].Title, "Pellavia");
    EXPECT_EQ(list[i].Text, "Remember to claim your daily reward in Pellavia!");
    EXPECT_GE(list[i].DueUnixSeconds, before + ahead[i]);
    EXPECT_LE(list[i].DueUnixSeconds, after + ahead[i]);
    EXPECT_EQ(list[i].SmallIcon, "clock");
    EXPECT_EQ(list[i].SmallIconColor, "#8FD14FFF");
  }
  std::string listing = platform::Notifications::Listing(list);
  EXPECT_NE(listing.find(list[0].DueLocal + "  Pellavia: Remember to claim your daily reward in Pellavia!"), std::string::npos);
}

}  // namespace

namespace {

// Ticks start at 0 on 1 January of year 1, so one day and one second later is 86401 seconds'
// worth. The round trips cross leap days: 2000 has a 29 February, being divisible by 400, and 1900
// has none.
TEST(LocalClock, CalendarAndTicksAgreeAndNonDatesAreRefused) {
  EXPECT_EQ(localclock::ToTicks({1, 1, 1, 0, 0, 0}), 0);
  EXPECT_EQ(localclock::ToTicks({1, 1, 2, 0, 0, 1}), (86400 + 1) * localclock::kTicksPerSecond);
  for (LocalDateTime t : {LocalDateTime{2024, 2, 29, 23, 59, 59}, LocalDateTime{2026, 12, 24, 18, 0, 7},
                          LocalDateTime{2000, 3, 1, 0, 0, 0}, LocalDateTime{1900, 12, 31, 12, 30, 0}}) {
    auto ticks = localclock::ToTicks(t);
    ASSERT_TRUE(ticks.has_value());
    LocalDateTime back = localclock::FromTicks(*ticks);
    EXPECT_EQ(std::make_tuple(back.Year, back.Month, back.Day, back.Hours, back.Minutes, back.Seconds),
              std::make_tuple(t.Year, t.Month, t.Day, t.Hours, t.Minutes, t.Seconds));
  }
  // Each entry breaks one limit: a missing leap day twice, then month 13, year 0, hour 24 and
  // minute 60. They must be refused, not carried over into the next day or year.
  for (LocalDateTime bad : {LocalDateTime{2025, 2, 29, 0, 0, 0}, LocalDateTime{1900, 2, 29, 0, 0, 0},
                            LocalDateTime{2026, 13, 1, 0, 0, 0}, LocalDateTime{0, 1, 1, 0, 0, 0},
                            LocalDateTime{2026, 1, 1, 24, 0, 0}, LocalDateTime{2026, 1, 1, 0, 60, 0}})
    EXPECT_FALSE(localclock::ToTicks(bad).has_value()) << bad.Year << "-" << bad.Month << "-" << bad.Day;
  // The whole text must be a plain tick count; a minus sign or a trailing space is enough to
  // refuse it.
  EXPECT_FALSE(localclock::ParseTicks("-5").has_value());
  EXPECT_FALSE(localclock::ParseTicks("12 ").has_value());
  EXPECT_EQ(localclock::ParseTicks("639000000000000000"), 639000000000000000);
}

}  // namespace
