/*
 * Runs the main menu scene headless and checks its daily bonus, its pop-up queue and the way to a
 * level and back. Tests set preferences first and then call Open, because the menu decides about
 * the bonus shortly after it starts. Unlike the level reward, which keeps a single tick count, the
 * menu stores its last bonus as six calendar numbers. Pop-ups open one at a time: later requests
 * wait, and closing takes some frames, so tests run the world on before expecting the next one.
 */
#include <gtest/gtest.h>

#include "SocialWorld.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/social/MainMenuManager.h"

using namespace engine;
using gametest::PopupWorld;

namespace {

constexpr std::int64_t kHour = localclock::kTicksPerHour;
constexpr std::int64_t kMinute = kHour / 60;

// Marks the first bonus as already given and stores when the last one came, so the profile no
// longer looks fresh. Call it before Open.
void StoreLastBonus(const LocalDateTime& t) {
  PlayerPrefs::SetInt(StoredKeys::kFirstTimeBonus, 1);
  MainMenuManager::StoreLastBonusTime(t);
}

class MainMenu : public ::testing::Test {
 protected:
  // Opens the menu scene and runs it past the daily-bonus check.
  void Open() {
    int index = world.engine->scenes().BuildIndexOf("main_menu");
    // The ASSERT macros return from the function they stand in, which is why this helper and
    // CloseOpen return void.
    ASSERT_EQ(index, world.engine->scenes().sceneCountInBuildSettings() - 1) << "the menu is the last scene";
    ASSERT_TRUE(world.engine->scenes().LoadSceneNow(index).ok());
    world.Frames(40);  // the check comes half a second after the start
    menu = world.engine->FindObjectOfType<MainMenuManager>();
    ASSERT_NE(menu, nullptr);
  }
  // Gives null while no pop-up of that name exists, which the queue test uses to show that the
  // info is still waiting.
  GameObject* Popup(const char* name) { return menu->PopupCanvas->FindChild(name); }
  // Presses the close button but runs no frames. The pop-up object is still there afterwards, so
  // callers must let the world run before it is gone.
  void CloseOpen(const char* name) {
    GameObject* popup = Popup(name);
    ASSERT_NE(popup, nullptr) << name;
    ASSERT_TRUE(popup->Find("Placeholder/CloseButton")->GetComponent<Button>()->Click());
  }

  // Must stay above the world, which is built from its path and has to be destroyed first.
  gametest::DataDir data;
  PopupWorld world{data.path};
  // Set by Open and part of the menu scene, so it must not be used once a level has replaced that
  // scene.
  MainMenuManager* menu = nullptr;
};

TEST_F(MainMenu, AFreshProfileGetsDayOneAndTheMenuPlaylist) {
  Open();
  EXPECT_EQ(menu->OpenKind(), "daily");
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kFirstTimeBonus), 1);
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kDaysInRow), 6) << "the test world's five days, plus one";
  // The six keys are read in the order of the date's fields, year first and seconds last. Turning
  // them into ticks proves they form a real date and lets them be compared with the current time.
  LocalDateTime stored{PlayerPrefs::GetInt(StoredKeys::kLastOpenedYear), PlayerPrefs::GetInt(StoredKeys::kLastOpenedMonth),
                       PlayerPrefs::GetInt(StoredKeys::kLastOpenedDay), PlayerPrefs::GetInt(StoredKeys::kLastOpenedHours),
                       PlayerPrefs::GetInt(StoredKeys::kLastOpenedMinutes), PlayerPrefs::GetInt(StoredKeys::kLastOpenedSeconds)};
  auto ticks = localclock::ToTicks(stored);
  ASSERT_TRUE(ticks.has_value());
  EXPECT_NEAR(static_cast<double>(*ticks), static_cast<double>(localclock::NowTicks()), 5e7);
  EXPECT_FALSE(world.hub()->DrawingCanvas->activeSelf()) << "the level screen is not shown over the menu";
}

struct StreakCase {
  const char* name;
  int daysBefore;
  std::int64_t agoTicks;  // since the last bonus; negative: the clock was moved back
  // Zero also means that the stored count must still equal daysBefore.
  int daysAfter;          // 0: no bonus
};
// Takes the parameter through WithParamInterface because MainMenu already brings the test base
// class; TestWithParam would add a second one.
class Streak : public MainMenu, public ::testing::WithParamInterface<StreakCase> {};

TEST_P(Streak, ABonusComesOncePerDayAndAGapOverTwoDaysStartsAgain) {
  const StreakCase& c = GetParam();
  PlayerPrefs::SetInt(StoredKeys::kDaysInRow, c.daysBefore);
  StoreLastBonus(localclock::FromTicks(localclock::NowTicks() - c.agoTicks));
  Open();
  EXPECT_EQ(menu->OpenKind(), c.daysAfter ? "daily" : "");
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kDaysInRow), c.daysAfter ? c.daysAfter : c.daysBefore);
}
// The bonus needs more than a day and keeps the streak only within two: 47 hours turns 7 into 8,
// while 49 hours turns 4 into 1. The count isn't capped at 5 here, as it is for level loads. With
// the clock moved back, nothing is paid and the streak survives.
INSTANTIATE_TEST_SUITE_P(Gaps, Streak,
                         ::testing::Values(StreakCase{"after_23h59", 2, 24 * kHour - kMinute, 0},
                                           StreakCase{"after_24h", 2, 24 * kHour + kMinute, 3},
                                           StreakCase{"after_47h", 7, 47 * kHour, 8},
                                           StreakCase{"after_49h", 4, 49 * kHour, 1},
                                           StreakCase{"after_a_week", 9, 7 * 24 * kHour, 1},
                                           StreakCase{"clock_moved_back_an_hour", 2, -kHour, 0},
                                           StreakCase{"clock_moved_back_two_days", 2, -48 * kHour, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Month 13, day 40 and hour 25 form no date. The bonus is paid and the streak goes on from 3 to 4
// instead of starting again, whereas an unreadable time at a level load pays nothing.
TEST_F(MainMenu, DateKeysThatFormNoDateCountAsAbsent) {
  PlayerPrefs::SetInt(StoredKeys::kDaysInRow, 3);
  StoreLastBonus({2026, 13, 40, 25, 0, 0});
  Open();
  EXPECT_EQ(menu->OpenKind(), "daily");
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kDaysInRow), 4);
}

TEST_F(MainMenu, DayThreeMarksAndDaySixMaxed) {
  Open();
  CloseOpen("DailyBonusPopup");
  // Lets the closed pop-up go away first; a new request made while one is open would wait in the
  // queue.
  world.Frames(40);
  menu->DailyBonusPopup(3);
  GameObject* unmaxed = Popup("DailyBonusPopup")->Find("Placeholder/AwardHolder/Unmaxed");
  ASSERT_TRUE(unmaxed->activeSelf());
  for (int d = 1; d <= 5; ++d) {
    GameObject* day = unmaxed->FindChild("Day" + std::to_string(d));
    EXPECT_EQ(day->FindChild("Checkmark")->activeSelf(), d < 3) << d;
    EXPECT_EQ(day->FindChild("IconHolder")->activeSelf(), d >= 3) << d;
    EXPECT_EQ(day->FindChild("Amount")->activeSelf(), d >= 3) << d;
    EXPECT_EQ(day->FindChild("Locked")->activeSelf(), d > 3) << d;
    EXPECT_EQ(day->FindChild("Amount")->GetComponent<Text>()->text, "") << "the bonus shows no amounts it does not grant";
  }
  EXPECT_TRUE(Popup("DailyBonusPopup")->Find("Placeholder/ShareButton/Overlay")->activeSelf());
  CloseOpen("DailyBonusPopup");
  world.Frames(40);
  // From day 6 on, a single panel with the day's number replaces the five-day row.
  for (int day : {6, 7}) {
    menu->DailyBonusPopup(day);
    GameObject* maxed = Popup("DailyBonusPopup")->Find("Placeholder/AwardHolder/Maxed");
    EXPECT_TRUE(maxed->activeSelf());
    EXPECT_FALSE(Popup("DailyBonusPopup")->Find("Placeholder/AwardHolder/Unmaxed")->activeSelf());
    EXPECT_EQ(maxed->FindChild("Day")->GetComponent<Text>()->text, "DAY " + std::to_string(day));
    CloseOpen("DailyBonusPopup");
    world.Frames(40);
  }
}

// Queues an info and then a bonus behind the open one, and checks that they come in the order
// requested. The second bonus must still show day 4, the day it was asked for.
TEST_F(MainMenu, AnInfoWaitsForTheDailyBonusAndADeferredBonusKeepsItsDay) {
  Open();
  ASSERT_EQ(menu->OpenKind(), "daily");
  // This reference turns false when its object is destroyed, so it can be tested below after the
  // pop-up has gone.
  Ref<GameObject> daily = Popup("DailyBonusPopup");
  menu->InfoPopup("hello");
  menu->DailyBonusPopup(4);
  world.Frames(10);
  EXPECT_EQ(menu->OpenKind(), "daily");
  EXPECT_EQ(Popup("InfoPopup"), nullptr);
  CloseOpen("DailyBonusPopup");
  CloseOpen("DailyBonusPopup");  // a second quick press is ignored
  ASSERT_TRUE(world.FramesUntil([&] { return menu->OpenKind() == "info"; }));
  EXPECT_FALSE(daily) << "the bonus was destroyed before the info opened";
  // The double press moved the queue on by one turn, not two, so the info wasn't skipped.
  EXPECT_EQ(menu->CurrentPopupTurn, 1);
  EXPECT_EQ(Popup("InfoPopup")->Find("Placeholder/InfoText")->GetComponent<Text>()->text, "hello");
  CloseOpen("InfoPopup");
  ASSERT_TRUE(world.FramesUntil([&] { return menu->OpenKind() == "daily"; }));
  EXPECT_EQ(menu->CurrentPopupTurn, 2);
  GameObject* unmaxed = Popup("DailyBonusPopup")->Find("Placeholder/AwardHolder/Unmaxed");
  // Checkmark on day 3, none on day 4 and a lock on day 5 together identify day 4 as the current
  // one.
  EXPECT_TRUE(unmaxed->FindChild("Day3")->FindChild("Checkmark")->activeSelf());
  EXPECT_FALSE(unmaxed->FindChild("Day4")->FindChild("Checkmark")->activeSelf()) << "day 4 again";
  EXPECT_TRUE(unmaxed->FindChild("Day5")->FindChild("Locked")->activeSelf());
}

// A stored value of 5 opens level_3, so the key doesn't hold the level's own number.
TEST_F(MainMenu, PlayOpensTheLastOpenedLevelAndTheLevelMenuLeadsBack) {
  PlayerPrefs::SetInt(StoredKeys::kLastLevelOpened, 5);
  Open();
  menu->PlayButton->GetComponent<Button>()->Click();
  // The level manager doesn't exist until the scene has changed, so the pointer is tested before
  // its flag is read.
  ASSERT_TRUE(world.FramesUntil([&] { return world.level() && world.level()->setUpDone; }));
  EXPECT_EQ(world.engine->activeScene().name(), "level_3");
  GameObject* home = world.hub()->DrawingCanvas->Find("Menu/Home/TouchDetect");
  ASSERT_NE(home, nullptr);
  world.hub()->DrawingCanvas->GetComponent<Animator>()->SetBool("OpenMenu", true);  // the menu slides in
  world.Frames(20);
  ASSERT_TRUE(home->GetComponent<Button>()->Click());
  ASSERT_TRUE(world.FramesUntil([&] { return world.engine->activeScene().name() == "main_menu"; }));
  GameObject* ending = world.hub()->EndingCanvas->Find("Window/Home");
  ASSERT_NE(ending, nullptr) << "the ending of the final level leads to the menu too";
}

}  // namespace
