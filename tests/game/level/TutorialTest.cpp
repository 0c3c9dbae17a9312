// The lessons of the first levels on a small layout: a rider stand-in whose tilt and dismount flags
// the tests set as the player's input would, and the hub's real gameplay screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/UiSystem.h"
#include "game/core/LevelUI.h"
#include "game/level/Tutorial.h"
#include "game/rider/MaterialPickup.h"
#include "game/progress/LevelsManager.h"
#include "game/rider/Movement.h"
#include "tests/game/core/GameWorld.h"
#include "tests/game/level/LevelWorld.h"

using namespace engine;
using leveltest::LevelWorld;

namespace {

// Steps the lesson component frame by frame and watches what it does to the game clock, the
// animator flags and the gameplay buttons. The fixture builds a level around a hand-driven rider
// and a player-layer collider; tests pass that collider straight to OnTriggerEnter2D, so no
// physics contact is needed. A change to the rider or to the hub's LevelState shows only after
// world.Frames() has let the lesson see it. The later tests use the drawing hint's prefab and the
// shipped levels, where the same component runs on real content.
class Lessons : public ::testing::Test {
 protected:
  void SetUp() override {
    world.NewScene();
    world.Object("CanvasOverlay", {0, 0}, [](GameObject& o) {
      auto* a = o.AddComponent<Animator>();
      // The flags are split between two animators: these three sit on the shared overlay and are
      // read with Overlay(), while Tutorial1, Tutorial21 and Tutorial23 sit on the lesson's own
      // object and are read with Own().
      for (const char* flag : {"Tutorial22", "Tutorial3", "Tutorial4"}) a->parameters.push_back({flag});
    });
    world.MakeLevel();
    rider = world.Object("Scooter", {0, 0}, [](GameObject& o) { o.AddComponent<Movement>(); })->GetComponent<Movement>();
    hub()._m = rider;
    body = world.Object("pTORSO", {0, 0}, [](GameObject& o) { o.AddComponent<BoxCollider2D>(); }, "Player", layers::kPlayer)
               ->GetComponent<Collider2D>();
  }

  // The name matters as well as the part: a starting rider looks for its flip lesson under the
  // name "Tutorial", so tests of other lessons usually pass another name. TutorialPart is set
  // before the frame runs, so the lesson's first frame already knows its part.
  Tutorial* AddLesson(int part, const char* name = "Tutorial") {
    GameObject* o = world.Object(name, {30, 0}, [&](GameObject& g) {
      auto* a = g.AddComponent<Animator>();
      for (const char* flag : {"Tutorial1", "Tutorial21", "Tutorial23"}) a->parameters.push_back({flag});
      g.AddComponent<Tutorial>()->TutorialPart = part;
    });
    world.Frames();
    return o->GetComponent<Tutorial>();
  }
  // Writes the state directly instead of pressing Play, then gives the lesson one frame to notice
  // that the run is on.
  void StartRun() {
    hub().LevelState = "playing";
    world.Frames();
  }
  bool Overlay(const char* flag) { return world.engine->activeScene().Find("CanvasOverlay")->GetComponent<Animator>()->GetBool(flag); }
  bool Own(Tutorial* t, const char* flag) { return t->GetComponent<Animator>()->GetBool(flag); }
  GameObject* Gameplay(const char* path) { return hub().GameplayCanvas->Find(path); }
  // The two buttons are blocked by different means: the tilt by a disabled EventTrigger, the
  // dismount by a Button that is not interactable. Each must also show its overlay, so a button
  // that only looks blocked does not pass.
  bool ForwardAndDismountHeld() {
    return Gameplay("RotateRight/Overlay")->activeSelf() && !Gameplay("RotateRight/TouchDetect")->GetComponent<EventTrigger>()->enabled() &&
           Gameplay("Dismount/Overlay")->activeSelf() && !Gameplay("Dismount/TouchDetect")->GetComponent<Button>()->interactable;
  }
  // Also requires the rider's Tutorial3Block to be cleared, so buttons that are released while the
  // rider is still held back count as a failure.
  bool ForwardAndDismountFree() {
    return !rider->Tutorial3Block && !Gameplay("RotateRight/Overlay")->activeSelf() &&
           Gameplay("RotateRight/TouchDetect")->GetComponent<EventTrigger>()->enabled() && !Gameplay("Dismount/Overlay")->activeSelf() &&
           Gameplay("Dismount/TouchDetect")->GetComponent<Button>()->interactable;
  }
  GameManager& hub() { return *world.hub(); }

  // Must stay above world, whose initializer reads data.path; members are built in the order they
  // are declared.
  leveltest::DataDir data;
  LevelWorld world{data.path};
  Movement* rider = nullptr;
  Collider2D* body = nullptr;
};

// The clock goes 0 on entry, 1 with the tilt held, 0 on release and 1 for good once a flip is
// counted.
TEST_F(Lessons, TheFlipLessonStandsStillUntilATiltIsHeldAndEndsWithAFlip) {
  Tutorial* flip = AddLesson(3);
  rider->Tutorial3Block = true;  // as the rider's start sets it for a flip lesson
  EXPECT_TRUE(ForwardAndDismountHeld());
  StartRun();
  flip->OnTriggerEnter2D(*body);
  world.Frames();
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(Overlay("Tutorial3"));
  rider->TiltingLeft = true;
  world.Frames();
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(Overlay("Tutorial3"));
  rider->TiltingLeft = false;
  world.Frames();
  EXPECT_EQ(Time::timeScale(), 0) << "released before a flip: standing still again";
  rider->TiltingLeft = true;
  // The flip is simulated by raising the count while the tilt is held; from here on the lesson no
  // longer depends on the tilt.
  rider->BackFlipCount = 1;
  world.Frames(2);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(Overlay("Tutorial3"));
  EXPECT_TRUE(ForwardAndDismountFree());
  // Entering again with the tilt released is the case that stopped the clock before, so a scale
  // that stays at 1 shows the zone is spent.
  flip->OnTriggerEnter2D(*body);
  rider->TiltingLeft = false;
  world.Frames(2);
  EXPECT_EQ(Time::timeScale(), 1) << "the zone fires once";
}

TEST_F(Lessons, ARiderStartingBesideAFlipLessonHoldsBackForwardTiltAndDismount) {
  AddLesson(3);
  // A second rider is made after the zone is in the scene, so its own start runs with the lesson
  // there to be found; the fixture's rider was created before it.
  auto* next = world.Object("Scooter2", {0, 0}, [](GameObject& o) { o.AddComponent<Movement>(); })->GetComponent<Movement>();
  world.Frames();
  EXPECT_TRUE(next->Tutorial3Block);
}

TEST_F(Lessons, EnteredWithTheTiltHeldTimeRunsUntilItIsReleased) {
  Tutorial* flip = AddLesson(3);
  StartRun();
  rider->TiltingLeft = true;
  flip->OnTriggerEnter2D(*body);
  // Three frames rather than one, to show that the held tilt keeps the clock running and does not
  // merely delay the stop.
  world.Frames(3);
  EXPECT_EQ(Time::timeScale(), 1);
  rider->TiltingLeft = false;
  world.Frames();
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(Overlay("Tutorial3"));
}

TEST_F(Lessons, ALessonGivesBackASlowMotionZonesScaleNotFullSpeed) {
  Tutorial* flip = AddLesson(3);
  StartRun();
  // The scale is lowered before the zone is entered, so the lesson has to remember 0.3 and not
  // assume 1: the clock goes 0.3, 0, 0.3. The right tilt is used here, which shows that either
  // direction counts.
  Time::SetTimeScale(0.3f);
  flip->OnTriggerEnter2D(*body);
  world.Frames();
  EXPECT_EQ(Time::timeScale(), 0);
  rider->TiltingRight = true;
  world.Frames();
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.3f);
}

TEST_F(Lessons, PausingMidLessonLeavesTheClockToThePauseWindow) {
  Tutorial* flip = AddLesson(3);
  StartRun();
  flip->OnTriggerEnter2D(*body);
  world.Frames();
  // Asserted, because the pause checks below mean nothing unless the lesson has really stopped the
  // clock first.
  ASSERT_EQ(Time::timeScale(), 0);
  hub()._lui->Pause();
  rider->TiltingLeft = true;  // a tilt held while paused must not start the clock
  world.Frames(3);
  EXPECT_EQ(Time::timeScale(), 0);
  // A scale of 0 alone could also come from the lesson, so the pause itself is checked too.
  EXPECT_TRUE(hub().Paused);
  hub()._lui->Resume();
  world.Frames();
  EXPECT_EQ(Time::timeScale(), 1) << "after the pause the held tilt lets the game run";
}

TEST_F(Lessons, LeavingTheRunMidLessonRestoresTheClockAndTheButtons) {
  Tutorial* flip = AddLesson(3);
  rider->Tutorial3Block = true;
  StartRun();
  flip->OnTriggerEnter2D(*body);
  world.Frames();
  ASSERT_EQ(Time::timeScale(), 0);
  // No flip has been counted and no tilt is held, so only the change of state can release the
  // clock and the buttons here.
  hub().LevelState = "completed";
  world.Frames(2);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(ForwardAndDismountFree());
}

TEST_F(Lessons, OtherLessonsHoldNothingBack) {
  // The name alone would match the rider's search, so this covers the check of TutorialPart as
  // well.
  AddLesson(4);  // named "Tutorial", but not the flip lesson
  auto* next = world.Object("Scooter2", {0, 0}, [](GameObject& o) { o.AddComponent<Movement>(); })->GetComponent<Movement>();
  world.Frames();
  EXPECT_FALSE(next->Tutorial3Block);
}

TEST_F(Lessons, AFlipZoneNeverReachedHoldsTheKeysOnlyForTheRun) {
  AddLesson(3);
  rider->Tutorial3Block = true;
  StartRun();
  // The zone is never entered. Playing on does not release the buttons; only the end of the run
  // does.
  world.Frames(5);
  EXPECT_TRUE(ForwardAndDismountHeld());
  hub().LevelState = "completed";
  world.Frames(2);
  EXPECT_TRUE(ForwardAndDismountFree());
}

TEST_F(Lessons, TheDismountLessonWaitsForTheDismountAndAnEarlyDismountSpendsTheZone) {
  Tutorial* lesson = AddLesson(4, "Tutorial4");
  // The dismount lesson clears the screen of the tilt buttons and the score as soon as it is set
  // up, before the run starts.
  EXPECT_FALSE(Gameplay("RotateRight")->activeSelf());
  EXPECT_FALSE(Gameplay("RotateLeft")->activeSelf());
  EXPECT_FALSE(Gameplay("Score")->activeSelf());
  StartRun();
  lesson->OnTriggerEnter2D(*body);
  world.Frames();
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(Overlay("Tutorial4"));
  rider->Dismounted = true;
  world.Frames();
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(Overlay("Tutorial4"));

  // The rider's Dismounted flag is still true from above, so this second zone is entered too late
  // to teach anything: it is marked Triggered without touching the clock.
  Tutorial* late = AddLesson(4, "Tutorial4b");
  late->OnTriggerEnter2D(*body);
  world.Frames();
  EXPECT_TRUE(late->Triggered);
  EXPECT_EQ(Time::timeScale(), 1) << "already dismounted: no lesson";
}

TEST_F(Lessons, ThePickupLessonEndsWhenThePickupIsTakenEvenIfItIsDestroyed) {
  // The pickup is created before the lesson, so it is already there when the lesson has its first
  // frame.
  GameObject* pickup = world.Object("MaterialPickup0", {5, 0}, [](GameObject& o) { o.AddComponent<MaterialPickup>(); });
  Tutorial* lesson = AddLesson(2, "Tutorial2");
  world.Frames();
  EXPECT_TRUE(Own(lesson, "Tutorial21"));
  // Destroying the object, not collecting it, checks that the lesson copes with its pickup
  // vanishing: the first hint goes off and the overlay's next one comes on.
  world.engine->Destroy(pickup);
  world.Frames(2);
  EXPECT_FALSE(Own(lesson, "Tutorial21"));
  EXPECT_TRUE(Overlay("Tutorial22"));
}

TEST_F(Lessons, ThePickupLessonWithThePickupAlreadyCollectedSkipsAhead) {
  // No pickup is placed in the scene at all, which is how an already collected one looks to the
  // lesson.
  Tutorial* lesson = AddLesson(2, "Tutorial2");
  world.Frames();
  EXPECT_TRUE(Own(lesson, "Tutorial21"));
  EXPECT_TRUE(Own(lesson, "Tutorial23"));
}

TEST_F(Lessons, TheTraceKeepsDistinctPointsAtLeastAGapApart) {
  // Built by hand instead of with AddLesson, which would run a frame before the marker and the
  // line exist as children.
  GameObject* o = world.Object("Tutorial1", {0, 0}, [](GameObject& g) {
    g.AddComponent<Animator>()->parameters.push_back({"Tutorial1"});
    g.AddComponent<Tutorial>()->TutorialPart = 1;
  });
  GameObject* marker = world.Object("LineFollow", {0, 0}, nullptr, "Untagged", 0, o);
  world.Object("Line", {0, 0}, [](GameObject& g) { g.AddComponent<LineRenderer>(); }, "Untagged", 0, o);
  world.Frames();
  Tutorial* t = o->GetComponent<Tutorial>();
  EXPECT_TRUE(Own(t, "Tutorial1"));
  // The final 0 is half a unit from the latest point, so distance alone would let it in. It is
  // refused because that point is already in the list, which means the repeat check covers the
  // whole trace and not just its end.
  for (float x : {0.0f, 0.1f, 0.25f, 0.25f, 0.3f, 0.5f, 0.0f}) {
    marker->transform.SetPosition(Vector3(x, 0, 0));
    world.Frames();
  }
  ASSERT_EQ(t->pointsList.size(), 3u);  // 0, 0.25, 0.5: 0.1 and 0.3 are too close, the rest repeats
  EXPECT_FLOAT_EQ(t->pointsList[1].x, 0.25f);
  EXPECT_EQ(t->Line->positionCount(), 3);
  // StopDraw has to empty the list and the line together, or the old trace would stay on screen
  // with no points behind it.
  t->StopDraw();
  EXPECT_TRUE(t->pointsList.empty());
  EXPECT_EQ(t->Line->positionCount(), 0);
}

TEST(LessonContent, TheDrawingHintTracesTheMarkersPathAndStartsAfreshEachPass) {
  leveltest::DataDir data;
  LevelWorld world(data.path);
  world.NewScene();
  world.MakeLevel();
  GameObject* hint = Instantiate(leveltest::LoadPrefab("prefabs/tutorial/DrawHint.json"), Vector3(2, 1, 0));
  ASSERT_NE(hint, nullptr);
  auto* t = hint->GetComponent<Tutorial>();
  world.Frames(2);
  EXPECT_TRUE(t->GetComponent<Animator>()->GetBool("Tutorial1"));
  // The samples fall at about 1.5 s, 2.4 s and 3.4 s: within the first pass, after its end, and
  // within the second.
  world.GameSeconds(1.5f);
  EXPECT_TRUE(hint->FindChild("LineFollow")->activeSelf());
  size_t midway = t->pointsList.size();
  EXPECT_GT(midway, 10u) << "the marker's path is traced as it moves";
  // The hint was placed at x = 2, so the trace must begin near there and not at the world's
  // origin.
  EXPECT_NEAR(t->pointsList.front().x, 2, 0.3f);
  world.GameSeconds(0.9f);  // past the end of the pass: the marker is hidden and the trace cleared
  EXPECT_TRUE(t->pointsList.empty());
  world.GameSeconds(1.0f);
  EXPECT_FALSE(t->pointsList.empty()) << "the next pass traces again";
}

TEST(LessonContent, TheDrawingHintStopsWhenTheRunStarts) {
  leveltest::DataDir data;
  LevelWorld world(data.path);
  world.NewScene();
  world.MakeLevel();
  GameObject* hint = Instantiate(leveltest::LoadPrefab("prefabs/tutorial/DrawHint.json"), Vector3(2, 1, 0));
  world.GameSeconds(1.0f);
  // Makes sure the hand is showing first. The half second added below ends at 1.5 s, when the test
  // above still finds the hand visible, so its absence comes from the run starting and not from
  // the end of a pass.
  ASSERT_TRUE(hint->FindChild("LineFollow")->activeSelf());
  world.hub()->LevelState = "playing";
  world.GameSeconds(0.5f);
  EXPECT_FALSE(hint->GetComponent<Animator>()->GetBool("Tutorial1"));
  EXPECT_FALSE(hint->FindChild("LineFollow")->activeSelf()) << "no hand over the ride";
  EXPECT_TRUE(hint->GetComponent<Tutorial>()->pointsList.empty());
}

TEST(LessonContent, TheOverlayAndTheZonesLoad) {
  for (const char* path : {"prefabs/tutorial/CanvasOverlay.json", "prefabs/tutorial/LessonZone.json"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(Prefab::Load(path).ok());
  }
}

}  // namespace

namespace {

// Returns the part of each lesson found, so a level with none, or with two, fails the comparison
// just as a wrong part does.
std::vector<int> LessonParts(gametest::GameWorld& w) {
  std::vector<int> parts;
  w.engine->ForEachObject([&](GameObject& o) {
    if (auto* lesson = o.GetComponent<Tutorial>()) parts.push_back(lesson->TutorialPart);
  });
  return parts;
}

}  // namespace

// The tutorial is spread over the first levels in its own order, one lesson a level: drawing, pickup,
// flip, dismount.
TEST(ShippedLessons, LevelsOneToFourHoldTheLessonsInOrder) {
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // Each level gets its own data directory and world, so progress from one cannot leak into the
    // next.
    gametest::DataDir data;
    gametest::GameWorld w(data.path);
    // The first level has build index 3, so level 1 enters 3 and level 4 enters 6.
    w.EnterLevel(level + 2);
    EXPECT_EQ(LessonParts(w), std::vector<int>{level});
  }
}

// A player who finished the first two levels picks the third from the level list; its flip lesson
// is the object the rider looks for by name, so the forward tilt and the dismount are held back.
TEST(ShippedLessons, TheFlipLevelChosenFromTheLevelListHoldsBackForwardTiltAndDismount) {
  gametest::DataDir data;
  gametest::GameWorld w(data.path);
  w.EnterLevel(3);
  auto& levels = w.hub()->_lms->AllLevels;
  levels[0].Completed = levels[1].Completed = true;
  auto* ui = w.engine->GetModule<UiSystem>();
  ASSERT_TRUE(ui->PressButton("GameManager/DrawingCanvas/MenuButton/TouchDetect").ok());
  // The Levels button lies inside this menu, so the press waits until the menu is really shown.
  ASSERT_TRUE(w.FramesUntil([&] { return w.hub()->DrawingCanvas->Find("Menu")->activeInHierarchy(); }, 30));
  ASSERT_TRUE(ui->PressButton("GameManager/DrawingCanvas/Menu/Levels/TouchDetect").ok());
  ASSERT_TRUE(ui->PressButton("GameManager/LevelMenuCanvas/Placeholder/LevelsList/Content/Level3").ok());
  // The scene's name alone is not enough: the rider is spawned only at the end of the level's
  // set-up.
  ASSERT_TRUE(w.FramesUntil([&] { return w.engine->activeScene().name() == "level_3" && w.level() && w.level()->setUpDone; }));
  w.Frames();  // the rider spawned at the end of the set-up frame starts in the next one

  GameObject* named = w.engine->activeScene().Find("Tutorial");
  ASSERT_NE(named, nullptr);
  ASSERT_NE(named->GetComponent<Tutorial>(), nullptr);
  EXPECT_EQ(named->GetComponent<Tutorial>()->TutorialPart, 3);
  ASSERT_NE(w.hub()->_m.get(), nullptr);
  EXPECT_TRUE(w.hub()->_m->Tutorial3Block);
  GameObject* gameplay = w.hub()->GameplayCanvas.get();
  EXPECT_TRUE(gameplay->Find("RotateRight/Overlay")->activeSelf());
  EXPECT_FALSE(gameplay->Find("Dismount/TouchDetect")->GetComponent<Button>()->interactable);
}

// The drawing hints of the shipped levels (the hand and its trace) go the moment the run starts:
// the hand must not ride along over the track at its world spot.
TEST(ShippedLessons, TheDrawingHintsLeaveWithPlay) {
  // Levels without a hint are skipped in the loop, so the hints found are counted; otherwise the
  // test would pass with no hint checked at all.
  int hints = 0;
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    gametest::DataDir data;
    gametest::GameWorld w(data.path);
    w.EnterLevel(level + 2);
    Tutorial* hint = nullptr;
    w.engine->ForEachObject([&](GameObject& o) {
      if (auto* t = o.GetComponent<Tutorial>(); t && (t->TutorialPart == 1 || t->TutorialPart == 2)) hint = t;
    });
    if (!hint) continue;
    ++hints;
    w.Frames(90);  // halfway through a pass of the hand
    // The hand must be visible before Play, or its absence afterwards would prove nothing.
    ASSERT_TRUE(hint->TargetObject && hint->TargetObject->activeInHierarchy());
    w.hub()->_lui->Play();
    w.Frames(2);
    EXPECT_FALSE(hint->TargetObject->activeInHierarchy()) << "the hand still shows after Play";
    // A trace shows only if the line exists, its object is active and it has points, so a hint may
    // hide it by any one of these or have no line.
    EXPECT_FALSE(hint->Line && hint->Line->gameObject().activeInHierarchy() && hint->Line->positionCount() > 0)
        << "the trace still shows after Play";
  }
  EXPECT_EQ(hints, 2) << "the drawing and the pickup lessons";
}
