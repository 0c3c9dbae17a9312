/*
 * Drives the pop-up queue of a running level through requests, clicks and closes, with frames run
 * in between. A request takes the next turn number when it is made and opens when CurrentPopupTurn
 * reaches that number. Closing a pop-up moves the turn on, and so does a request that turns out to
 * have nothing to show, which keeps later requests from getting stuck behind it. The tests read
 * the result from OpenKind, the two turn counters and the stored preferences, and confirmations
 * also report through callbacks.
 */
#include <gtest/gtest.h>

#include "SocialWorld.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"

using namespace engine;
using gametest::PopupWorld;

namespace {

// The data folder is declared before the world because the world's constructor writes settings
// into it, and because members are destroyed in reverse order, so the folder outlasts the game.
class Popups : public ::testing::Test {
 protected:
  void SetUp() override {
    gametest::RewardAlreadyTakenToday();
    world.EnterLevel(3);
    ASSERT_EQ(world.popups().OpenKind(), "") << "no pop-up opens on its own";
  }
  gametest::DataDir data;
  PopupWorld world{data.path};
};

TEST_F(Popups, TwoInOneFrameOpenOneAfterTheOtherHasClosed) {
  world.Spawn("info");
  world.Spawn("mobile");
  world.Frames();
  ASSERT_EQ(world.popups().OpenKind(), "info");
  // Held as a Ref because it turns false once the object is destroyed, where a plain pointer would
  // dangle.
  Ref<GameObject> first = world.open();
  world.Frames(30);
  EXPECT_EQ(world.popups().OpenKind(), "info") << "the second waits while the first is open";
  ASSERT_TRUE(world.Click("Placeholder/Close"));
  bool sawClosing = false;
  ASSERT_TRUE(world.FramesUntil([&] {
    // Sampled on each frame since the closing state is short-lived. The check of first comes
    // before the access because the object may be gone some frames before "mobile" opens.
    sawClosing |= first && first->GetComponent<Animator>()->GetCurrentStateName(0) == "PopupClose";
    return world.popups().OpenKind() == "mobile";
  }));
  EXPECT_TRUE(sawClosing);
  EXPECT_FALSE(first) << "the first is destroyed before the second opens";
  // "info" took turn 0 and "mobile" turn 1. Closing "info" moved the current turn to 1, and 2 is
  // the number the next request would get.
  EXPECT_EQ(world.popups().CurrentPopupTurn, 1);
  EXPECT_EQ(world.popups().AvailablePopupTurn, 2);
}

TEST_F(Popups, ARateAlreadyGivenOpensNothingAndTheNextRequestGetsItsTurn) {
  PlayerPrefs::SetInt(StoredKeys::kRate, 1);
  world.Spawn("info");
  world.Frames();
  world.Spawn("rate");
  world.Spawn("social");
  world.Frames();
  ASSERT_EQ(world.popups().OpenKind(), "info");
  ASSERT_TRUE(world.Click("Placeholder/Close"));
  ASSERT_TRUE(world.OpensWithin("social"));
  EXPECT_EQ(world.popups().CurrentPopupTurn, 2) << "the closed info and the skipped rate";
}

TEST_F(Popups, UnknownKindsAndShareWhileLoggedOutOpenNothing) {
  world.Spawn("nonsense");
  world.Spawn("share");
  world.Spawn("info");
  ASSERT_TRUE(world.OpensWithin("info"));
  // "nonsense" had turn 0 and "share" turn 1. Both gave their turn up, so "info" opened on turn 2.
  EXPECT_EQ(world.popups().CurrentPopupTurn, 2);
}

TEST_F(Popups, EachPressOfTheMobileCloseCountsOnceAndTheRatePageIsRemembered) {
  // Two rounds tell a counter from a flag: the stored value has to be 1 after the first closing
  // and 2 after the second.
  for (int round = 1; round <= 2; ++round) {
    world.Spawn("mobile");
    ASSERT_TRUE(world.OpensWithin("mobile"));
    EXPECT_TRUE(world.Click("Placeholder/Buttons/GooglePlay")) << "a store button keeps the pop-up open";
    world.Frames();
    ASSERT_EQ(world.popups().OpenKind(), "mobile");
    ASSERT_TRUE(world.Click("Placeholder/Close"));
    // The result is ignored on purpose, as what matters is that the count below does not rise
    // twice.
    world.Click("Placeholder/Close");  // a double tap during the closing animation
    ASSERT_TRUE(world.ClosedWithin());
    EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kMobileAd), round);
  }
  world.Spawn("rate");
  ASSERT_TRUE(world.OpensWithin("rate"));
  ASSERT_TRUE(world.Click("Placeholder/FunctionButton"));
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kRate), 1);
  ASSERT_TRUE(world.ClosedWithin()) << "rating closes the pop-up";
}

TEST_F(Popups, TheSocialPopupIsUsedOnce) {
  world.Spawn("social");
  ASSERT_TRUE(world.OpensWithin("social"));
  ASSERT_TRUE(world.Click("Placeholder/Middle/Youtube"));
  world.Frames();
  EXPECT_EQ(world.popups().OpenKind(), "social") << "a page link keeps it open";
  ASSERT_TRUE(world.Click("Placeholder/FunctionButton"));
  ASSERT_TRUE(world.ClosedWithin());
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kSocial), 1);
  world.Spawn("social");
  world.Spawn("info");
  // The second "social" stands ahead of "info" in the queue, so "info" can open only if the used
  // one gave up its turn.
  ASSERT_TRUE(world.OpensWithin("info"));
}

TEST_F(Popups, ADoubleCloseSkipsNoTurn) {
  world.Spawn("info");
  world.Frames();
  world.Spawn("mobile");
  world.Frames();
  world.popups().Close();
  world.popups().Close();
  world.Frames();
  world.popups().Close();  // the back button while it is still closing
  ASSERT_TRUE(world.OpensWithin("mobile"));
  // "mobile" waits on turn 1. Had the three closes each moved the turn, it would have run past 1
  // and "mobile" would never open.
  EXPECT_EQ(world.popups().CurrentPopupTurn, 1);
  world.Frames(30);
  EXPECT_EQ(world.popups().OpenKind(), "mobile") << "the waiting pop-up is not closed by the earlier presses";
}

// Counters instead of flags, so a callback that runs twice shows up as 2.
struct Answers {
  int confirmed = 0, canceled = 0;
};

TEST_F(Popups, AConfirmationAnsweredEitherWay) {
  Answers a;
  world.popups().Ask("Are you sure?", "RESET", [&] { ++a.confirmed; }, [&] { ++a.canceled; });
  ASSERT_TRUE(world.OpensWithin("confirmation"));
  auto* info = world.open()->Find("Placeholder/Info")->GetComponent<Text>();
  auto* function = world.open()->Find("Placeholder/FunctionButton/Function")->GetComponent<Text>();
  EXPECT_EQ(info->text, "Are you sure?");
  EXPECT_EQ(function->text, "RESET");
  ASSERT_TRUE(world.Click("Placeholder/Close"));
  ASSERT_TRUE(world.ClosedWithin());
  EXPECT_EQ(a.canceled, 1);
  EXPECT_EQ(a.confirmed, 0);

  // The counters carry over from the first question, so canceled has to stay at 1 here. This
  // question passes an empty cancel callback.
  world.popups().Ask("Quit?", "QUIT", [&] { ++a.confirmed; }, {});
  ASSERT_TRUE(world.OpensWithin("confirmation"));
  ASSERT_TRUE(world.Click("Placeholder/FunctionButton"));
  world.Click("Placeholder/FunctionButton");  // a second press answers nothing more
  world.Frames(30);
  EXPECT_EQ(a.confirmed, 1);
  EXPECT_EQ(a.canceled, 1);
  EXPECT_EQ(world.popups().OpenKind(), "confirmation") << "a confirmed question stays open";
  // The answer has been used up, so nothing is left for a later question to pick up.
  EXPECT_EQ(world.popups().ConfirmationResult, "");
}

TEST_F(Popups, AConfirmationClosedWithoutAnAnswerEndsAndALaterAnswerIsNotItsOwn) {
  Answers first, second;
  world.popups().Ask("First?", "YES", [&] { ++first.confirmed; }, [&] { ++first.canceled; });
  ASSERT_TRUE(world.OpensWithin("confirmation"));
  // Closes without pressing either answer button, so neither callback may run.
  world.popups().Close();  // the back button
  ASSERT_TRUE(world.ClosedWithin());
  world.popups().Ask("Second?", "YES", [&] { ++second.confirmed; }, [&] { ++second.canceled; });
  ASSERT_TRUE(world.OpensWithin("confirmation"));
  ASSERT_TRUE(world.Click("Placeholder/FunctionButton"));
  world.Frames(5);
  // If the first question were still waiting, it would take the second one's YES and
  // first.confirmed would become 1.
  EXPECT_EQ(first.confirmed + first.canceled, 0);
  EXPECT_EQ(second.confirmed, 1);
}

}  // namespace
