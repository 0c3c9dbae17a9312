/*
 * Checks when coroutine routines resume, frame by frame. StartRoutine runs a routine up to its
 * first real wait, and RunFrame then resumes the waits that are due; Runner writes down the frame
 * number or a log line at that moment. Tests usually run frame 1 first so that the component has
 * started, then start routines between frames, so a wait of one frame ends in frame 2. Handles
 * tell whether a routine still runs and can be stopped, or awaited by another routine.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

// Records in which frame (and phase) each step of a routine ran.
class Runner : public Component {
 public:
  std::vector<std::string> log;
  // -1 means not resumed yet; the table uses the same value for a wait that is not expected to
  // end.
  int resumedAtFrame = -1;
  bool recordLate = false;

  void LateUpdate() override {
    if (recordLate) log.push_back("late" + std::to_string(Time::frameCount()));
  }

  Routine WaitGame(float s) {
    co_await WaitForSeconds{s};
    resumedAtFrame = static_cast<int>(Time::frameCount());
  }
  Routine WaitReal(float s) {
    co_await WaitForSecondsRealtime{s};
    resumedAtFrame = static_cast<int>(Time::frameCount());
  }
  Routine WaitNext() {
    co_await NextFrame{};
    resumedAtFrame = static_cast<int>(Time::frameCount());
  }
  bool flag = false;
  Routine WaitFlag() {
    // Captures this, not the flag's value, so a change made between frames is seen at the next
    // check.
    co_await WaitUntil{[this] { return flag; }};
    resumedAtFrame = static_cast<int>(Time::frameCount());
  }
  Routine EndOfFrameStep() {
    co_await EndOfFrame{};
    log.push_back("eof" + std::to_string(Time::frameCount()));
  }
  // The count is passed by value and lives in the coroutine's own frame, since it is read again
  // after suspension. With 0 frames the body runs through without suspending.
  Routine Child(int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    log.push_back("child done " + std::to_string(Time::frameCount()));
  }
  Routine Parent(int childFrames) {
    log.push_back("parent start");
    co_await Child(childFrames);
    log.push_back("parent resumed " + std::to_string(Time::frameCount()));
  }
  RoutineHandle awaited;
  Routine AwaitHandle() {
    co_await awaited;
    log.push_back("handle done " + std::to_string(Time::frameCount()));
  }
  Routine Forever() {
    for (;;) {
      co_await NextFrame{};
      log.push_back("tick");
    }
  }
};

struct RoutineFixture : ::testing::Test {
  Engine engine;
  GameObject* go = engine.CreateObject("Host");
  Runner* r = go->AddComponent<Runner>();
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.RunFrame(1.0 / 60.0);
  }
};

struct WaitCase {
  const char* name;
  float timeScale;
  bool realTime;
  float seconds;
  int expectedFrame;  // -1: never within the frames run
};

class WaitTable : public RoutineFixture, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitTable, ResumesInTheExpectedFrame) {
  const WaitCase& c = GetParam();
  Frames(1);  // frame 1: started
  // Changed after frame 1, so the cases share the same starting time.
  Time::SetTimeScale(c.timeScale);
  r->StartRoutine(c.realTime ? r->WaitReal(c.seconds) : r->WaitGame(c.seconds));
  // Ends at frame 201, well past the latest expected resume, frame 61.
  Frames(200);
  EXPECT_EQ(r->resumedAtFrame, c.expectedFrame);
}

// Started at the end of frame 1 (time 1/60); each frame adds 1/60 s of real time and timeScale/60 of game time.
INSTANTIATE_TEST_SUITE_P(Routines, WaitTable,
                         ::testing::Values(WaitCase{"game_1x", 1.0f, false, 0.5f, 31},
                                           WaitCase{"game_half", 0.5f, false, 0.5f, 61},
                                           WaitCase{"game_paused", 0.0f, false, 0.5f, -1},
                                           WaitCase{"real_1x", 1.0f, true, 0.5f, 31},
                                           WaitCase{"real_half", 0.5f, true, 0.5f, 31},
                                           WaitCase{"real_paused", 0.0f, true, 0.5f, 31},
                                           WaitCase{"zero_waits_a_frame", 1.0f, false, 0.0f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineFixture, NextFrameAndConditionResumeFromTheNextFrameOn) {
  Frames(1);
  r->StartRoutine(r->WaitNext());
  Frames(1);
  EXPECT_EQ(r->resumedAtFrame, 2);

  r->resumedAtFrame = -1;
  r->flag = true;  // already true: still waits for the next frame's check
  r->StartRoutine(r->WaitFlag());
  EXPECT_EQ(r->resumedAtFrame, -1);
  Frames(1);
  EXPECT_EQ(r->resumedAtFrame, 3);
}

TEST_F(RoutineFixture, ConditionIsTestedOncePerFrameUntilItHolds) {
  Frames(1);
  r->StartRoutine(r->WaitFlag());
  Frames(5);
  EXPECT_EQ(r->resumedAtFrame, -1);
  r->flag = true;
  Frames(1);
  EXPECT_EQ(r->resumedAtFrame, 7);
}

TEST_F(RoutineFixture, EndOfFrameRunsAfterLateUpdateOfTheSameFrame) {
  Frames(1);
  r->recordLate = true;
  r->StartRoutine(r->EndOfFrameStep());
  Frames(1);
  EXPECT_EQ(r->log, (std::vector<std::string>{"late2", "eof2"}));
}

TEST_F(RoutineFixture, ChildRoutineResumesParentInTheFrameItFinishes) {
  Frames(1);
  // Started in frame 1, the child waits for frames 2 and 3; the parent's line must follow
  // directly, with no frame lost on the way back.
  r->StartRoutine(r->Parent(2));
  Frames(3);
  EXPECT_EQ(r->log[0], "parent start");
  auto it = std::find(r->log.begin(), r->log.end(), "child done 3");
  ASSERT_NE(it, r->log.end());
  EXPECT_EQ(*(it + 1), "parent resumed 3");
}

TEST_F(RoutineFixture, ChildThatFinishesAtOnceDoesNotSuspendTheParent) {
  Frames(1);
  r->StartRoutine(r->Parent(0));
  // No frame has run since the start, so the three lines come from inside StartRoutine.
  EXPECT_EQ(r->log, (std::vector<std::string>{"parent start", "child done 1", "parent resumed 1"}));
}

struct Chain : Component {
  int finished = 0;
  Routine Instant() {
    ++finished;
    // Makes the function a coroutine even though it waits for nothing.
    co_return;
  }
  Routine Many(int n) {
    for (int i = 0; i < n; ++i) co_await Instant();
  }
};

TEST_F(RoutineFixture, LongSequenceOfInstantChildrenDoesNotGrowTheStack) {
  auto* c = go->AddComponent<Chain>();
  Frames(1);
  // If each finished child resumed its parent by a nested call, 200000 levels would overflow the
  // stack.
  c->StartRoutine(c->Many(200000));
  EXPECT_EQ(c->finished, 200000);
}

TEST_F(RoutineFixture, AwaitingAHandleWaitsForThatRoutine) {
  Frames(1);
  r->awaited = r->StartRoutine(r->WaitGame(0.1f));
  r->StartRoutine(r->AwaitHandle());
  Frames(10);
  ASSERT_FALSE(r->log.empty());
  // 0.1 s is six frames, so ten are enough; comparing with resumedAtFrame demands the same frame
  // without fixing its number.
  EXPECT_EQ(r->log.back(), "handle done " + std::to_string(r->resumedAtFrame));
}

TEST_F(RoutineFixture, StopEndsTheRoutineAndAStoppedChildReleasesItsParent) {
  Frames(1);
  RoutineHandle h = r->StartRoutine(r->Forever());
  Frames(2);
  EXPECT_EQ(r->log.size(), 2u);
  r->StopRoutine(h);
  EXPECT_FALSE(h.IsRunning());
  Frames(3);
  EXPECT_EQ(r->log.size(), 2u);

  r->log.clear();
  r->awaited = r->StartRoutine(r->Forever());
  r->StartRoutine(r->AwaitHandle());
  Frames(1);
  r->awaited.Stop();
  Frames(1);
  // Frames so far: 1, then 2 and 3 with two ticks, 4 to 6 after the stop, 7 for the new routine.
  // Stop comes after frame 7, and the waiting parent resumes in frame 8, not inside Stop.
  EXPECT_EQ(r->log.back(), "handle done 8");
}

TEST_F(RoutineFixture, OwnerDestroyedOrDeactivatedEndsRoutinesWithoutResuming) {
  Frames(1);
  RoutineHandle h = r->StartRoutine(r->Forever());
  go->SetActive(false);
  EXPECT_FALSE(h.IsRunning());
  go->SetActive(true);
  Frames(3);
  EXPECT_TRUE(r->log.empty()) << "a deactivated owner's routine must not come back";

  RoutineHandle g = r->StartRoutine(r->WaitGame(10));
  engine.Destroy(go);
  Frames(1);
  // From here go and r dangle, but the handle may still be asked.
  EXPECT_FALSE(g.IsRunning());
  Frames(2);  // nothing may touch the destroyed owner
}

TEST_F(RoutineFixture, StartingOnAnInactiveObjectIsRefused) {
  go->SetActive(false);
  RoutineHandle h = r->StartRoutine(r->Forever());
  // A refused start still returns a handle that can be queried.
  EXPECT_FALSE(h.IsRunning());
}

}  // namespace
