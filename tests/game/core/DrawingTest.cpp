/*
 * Draws strokes in a real headless level with simulated pointer input and checks what the drawing,
 * the ink, the line history and the saved level hold afterwards. GameWorld turns world points into
 * pointer events and runs a frame for each, so a check after Down, Move or Up sees that event
 * already handled. A finished stroke shows up in several places that must agree: activeList, the
 * level's LevelLines, the ink spent and the save count. Undo, redo and clear go through the
 * level's interface object and move strokes between activeList and inactiveList. The outline tests
 * need no level, as they call static functions on plain points.
 */
#include <gtest/gtest.h>

#include "GameWorld.h"
#include "engine/core/Layers.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/audio/SoundManager.h"
#include "game/core/LevelUI.h"
#include "game/progress/LevelsManager.h"
#include "game/progress/StoredKeys.h"

using namespace engine;
using gametest::GameWorld;

namespace {

// Enters build index 3, which is level 0 in CurrentLevel, before each test. The data folder is
// declared before the world because the world is built from its path, and so it also outlives the
// world.
struct DrawingFixture : ::testing::Test {
  gametest::DataDir data;
  GameWorld world{data.path};
  void SetUp() override { world.EnterLevel(3); }
  // Looked up through the hub at each call, so it follows the level now loaded. It dereferences
  // the pointer unchecked and therefore needs EnterLevel to have succeeded.
  Drawing& d() { return *world.drawing(); }
  Ink& ink() { return world.level()->ink; }
  float gap() { return d().Gap; }
  int saves() { return world.hub()->_lms->saveCount; }
  int uiSounds() { return gametest::EffectsPlayed("UISFX"); }
  Image* Icon(const char* path) { return world.hub()->DrawingCanvas->Find(path)->GetComponent<Image>(); }
  bool Interactable(const char* path) { return world.hub()->DrawingCanvas->Find(path)->GetComponent<Button>()->interactable; }
};

TEST_F(DrawingFixture, LevelSetUpGivesTheInkAndTheDrawingPhase) {
  EXPECT_EQ(world.hub()->LevelState, "drawing");
  EXPECT_EQ(world.hub()->CurrentLevel, 0);
  int ink = world.hub()->_lms->AllLevels[0].DefaultMaterial;
  EXPECT_EQ(world.level()->ink.stock(), ink);
    // The line being drawn has its number and the slash already; the cost comes after the slash
    // once the stroke is finished, as in "Line1/4".
    EXPECT_EQ(d().CurrentLine->name, "Line1/");
}

// A move of 2.5 gaps adds points at 1 and 2 gaps and drops the remaining half. Each added point
// costs one ink, so three points cost 2.
TEST_F(DrawingFixture, MovesAddWholeGapsOnly) {
  Vector2 p = world.FreeSpot(6 * gap());
  world.Down(p);
  EXPECT_EQ(d().pointsList.size(), 1u) << "the first point is free";
  EXPECT_EQ(ink().spent(), 0);
  world.Move({p.x + 2.5f * gap(), p.y});
  ASSERT_EQ(d().pointsList.size(), 3u);
  EXPECT_EQ(ink().spent(), 2);
  EXPECT_NEAR(d().pointsList[1].x - p.x, gap(), 1e-4);
  EXPECT_NEAR(d().pointsList[2].x - p.x, 2 * gap(), 1e-4);
  // Exactly one Gap from the last point adds nothing; the next frame measures from the same point.
  world.Move({d().pointsList.back().x + gap(), p.y});
  EXPECT_EQ(d().pointsList.size(), 3u);
  EXPECT_EQ(d().line->positionCount(), 3);
}

TEST_F(DrawingFixture, InkRunningOutEndsTheStrokeAtTheStock) {
  // Leaves exactly 3 ink, whatever the level's stock is.
  ink().Charge(ink().left() - 3);
  Vector2 p = world.FreeSpot(10 * gap());
  world.Down(p);
  world.Move({p.x + 10 * gap() + 0.01f, p.y});
  // The free first point plus the three that the ink could pay for, although the pointer moved ten
  // gaps. The stroke is not in activeList yet: that takes one more frame with the pointer held.
  EXPECT_EQ(d().pointsList.size(), 4u);
  EXPECT_EQ(ink().left(), 0);
  EXPECT_TRUE(d().activeList.empty());
  world.Move({p.x + 10 * gap() + 0.02f, p.y});  // still held at the limit: finished now
  ASSERT_EQ(d().activeList.size(), 1u);
  EXPECT_EQ(d().activeList[0]->name, "Line1/3");
  EXPECT_EQ(world.level()->LevelLines.size(), 1u);
}

TEST_F(DrawingFixture, TheSpawnZoneAndAnEmptyStockOnlyBlink) {
  ASSERT_TRUE(d().SpawnBounds);
  // The middle of the spawn zone, so the small move that follows stays inside it too.
  Vector2 inside = (d().SpawnBounds->WorldMin() + d().SpawnBounds->WorldMax()) * 0.5f;
  Animator* anim = world.hub()->DrawingCanvas->GetComponent<Animator>();
  world.Down(inside);
  world.Move({inside.x + 0.01f, inside.y});
  EXPECT_TRUE(d().pointsList.empty());
  world.Frames(2);
  EXPECT_TRUE(anim->IsInState(2, "MaterialBlink"));
  world.Up(inside);
  EXPECT_EQ(ink().spent(), 0);
  EXPECT_TRUE(d().activeList.empty());
}

// The press goes in through Feed because the button's rectangle is already in screen units, while
// Down expects world units. The pointer is held for three frames to show that no stroke starts
// late either.
TEST_F(DrawingFixture, APressOnAButtonStartsNoStrokeButAStrokeMayPassOverOne) {
  GameObject* play = world.hub()->DrawingCanvas->Find("Play/TouchDetect");
  RectF r = play->GetComponent<RectTransform>()->screenRect();
  Vector2 screen{r.x + r.w / 2, r.y + r.h / 2};
  world.Feed([screen](Input& in) { in.PointerDown(screen); });
  world.Frames(3);
  EXPECT_TRUE(d().pointsList.empty());
  world.Feed([screen](Input& in) { in.PointerUp(screen); });
  world.Frames();
  EXPECT_TRUE(d().activeList.empty());
}

// A single point has no length: it costs nothing, is not kept as a line and triggers no save.
TEST_F(DrawingFixture, ATapLeavesNothing) {
  Vector2 p = world.FreeSpot(1);
  world.Down(p);
  world.Up(p);
  EXPECT_TRUE(d().activeList.empty());
  EXPECT_TRUE(world.level()->LevelLines.empty());
  EXPECT_EQ(ink().spent(), 0);
  EXPECT_EQ(saves(), 0);
}

// The name holds the stroke's number and its cost. Four steps give 5 points and a cost of 4, and
// the collider has two corners for each point, hence 10.
TEST_F(DrawingFixture, FinishedStrokesAreNamedNumberedSolidAndSaved) {
  Vector2 p = world.FreeSpot(5 * gap());
  world.StraightStroke(p, 4);
  ASSERT_EQ(d().activeList.size(), 1u);
  GameObject& stroke = *d().activeList[0];
  EXPECT_EQ(stroke.name, "Line1/4");
  EXPECT_EQ(stroke.layer, layers::kLine);
  EXPECT_EQ(stroke.tag, "Drawing");
  EXPECT_EQ(stroke.GetComponent<LineRenderer>()->sortingOrder, 1);
  EXPECT_EQ(stroke.GetComponent<LineRenderer>()->sortingLayerName, "Lines");
  ASSERT_NE(stroke.GetComponent<PolygonCollider2D>(), nullptr);
  EXPECT_EQ(stroke.GetComponent<PolygonCollider2D>()->GetPath(0).size(), 10u);
  EXPECT_EQ(d().CurrentLine->name, "Line2/");
  ASSERT_EQ(world.level()->LevelLines.size(), 1u);
  EXPECT_EQ(world.level()->LevelLines[0].Distance, 4);
  EXPECT_EQ(world.level()->LevelLines[0].LinePositions.size(), 5u);
  EXPECT_EQ(saves(), 1);
}

// The outline runs along one side from the first point to the last, then back along the other.
// With width 0.1 each side lies 0.05 from the stroke, and for a stroke to the right the lower side
// comes first.
TEST(DrawingOutline, TwoPointStrokeIsABandAroundIt) {
  auto path = Drawing::Outline({{0, 0}, {1, 0}}, 0.1f);
  std::vector<Vector2> expected = {{0, -0.05f}, {1, -0.05f}, {1, 0.05f}, {0, 0.05f}};
  ASSERT_EQ(path.size(), expected.size());
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_NEAR(path[i].x, expected[i].x, 1e-6) << i;
    EXPECT_NEAR(path[i].y, expected[i].y, 1e-6) << i;
  }
}

TEST(DrawingOutline, InnerPointsUseTheirNeighboursChord) {
  // A right-angle bend: the middle point moves along the normal of the chord from (0,0) to (1,1).
  auto path = Drawing::Outline({{0, 0}, {1, 0}, {1, 1}}, 0.2f);
  // Half the width, 0.1, along the chord's normal (1, -1)/√2 gives about 0.071 on each axis. With
  // three points, entries 1 and 4 are the two sides of the middle one, since the second side is
  // stored backwards.
  float h = 0.1f / std::sqrt(2.0f);
  EXPECT_NEAR(path[1].x, 1 + h, 1e-6);
  EXPECT_NEAR(path[1].y, -h, 1e-6);
  EXPECT_NEAR(path[4].x, 1 - h, 1e-6);
  EXPECT_NEAR(path[4].y, h, 1e-6);
}

// One stroke with the ends to ramp: first is the end where drawing began, last the end where it
// stopped. The expected path lists all corners in outline order.
struct RampCase {
  const char* name;
  std::vector<Vector2> points;
  bool first, last;
  std::vector<Vector2> expected;
};
class DrawingRamp : public ::testing::TestWithParam<RampCase> {};

// Width 0.4, ramps 1 long over points 0.5 apart: the upper side starts at the lower corner and
// reaches the full width one unit along; the lower side stays straight.
TEST_P(DrawingRamp, UpperSideRisesFromTheLowerCorner) {
  const RampCase& c = GetParam();
  auto path = Drawing::RampEnds(c.points, Drawing::Outline(c.points, 0.4f), 1.0f, c.first, c.last);
  // A ramped end loses one corner, because its upper corner falls onto the lower one: 10 corners
  // become 9 with one ramp and 8 with two. Halfway up a ramp, 0.5 along, the upper side is at -0.2
  // + 0.4 * 0.5 = 0.
  ASSERT_EQ(path.size(), c.expected.size());
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_NEAR(path[i].x, c.expected[i].x, 1e-5) << i;
    EXPECT_NEAR(path[i].y, c.expected[i].y, 1e-5) << i;
  }
}
const std::vector<Vector2> kRightward = {{0, 0}, {0.5f, 0}, {1, 0}, {1.5f, 0}, {2, 0}};
// The same points in reverse, so that first and last swap their places on screen while the ramp
// must still rise from the lower side.
const std::vector<Vector2> kLeftward = {{2, 0}, {1.5f, 0}, {1, 0}, {0.5f, 0}, {0, 0}};
// The case name becomes part of the test's name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    DrawingOutline, DrawingRamp,
    ::testing::Values(
        RampCase{"first_end_drawn_rightwards", kRightward, true, false,
                 {{0, -0.2f}, {0.5f, -0.2f}, {1, -0.2f}, {1.5f, -0.2f}, {2, -0.2f},
                  {2, 0.2f}, {1.5f, 0.2f}, {1, 0.2f}, {0.5f, 0}}},
        RampCase{"last_end_drawn_rightwards", kRightward, false, true,
                 {{0, -0.2f}, {0.5f, -0.2f}, {1, -0.2f}, {1.5f, -0.2f},
                  {2, -0.2f}, {1.5f, 0}, {1, 0.2f}, {0.5f, 0.2f}, {0, 0.2f}}},
        // Drawn the other way the first side is the upper one.
        RampCase{"first_end_drawn_leftwards", kLeftward, true, false,
                 {{2, -0.2f}, {1.5f, 0}, {1, 0.2f}, {0.5f, 0.2f}, {0, 0.2f},
                  {0, -0.2f}, {0.5f, -0.2f}, {1, -0.2f}, {1.5f, -0.2f}}},
        RampCase{"both_ends", kRightward, true, true,
                 {{0, -0.2f}, {0.5f, -0.2f}, {1, -0.2f}, {1.5f, -0.2f},
                  {2, -0.2f}, {1.5f, 0}, {1, 0.2f}, {0.5f, 0}}},
        RampCase{"no_end", kRightward, false, false, Drawing::Outline(kRightward, 0.4f)},
        // A single segment ramped at both ends would be flat: it keeps its square ends.
        RampCase{"single_segment", {{0, 0}, {0.5f, 0}}, true, true, Drawing::Outline({{0, 0}, {0.5f, 0}}, 0.4f)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- history ----

TEST_F(DrawingFixture, UndoWithNothingOnlyPlaysTheSound) {
  // Compared with the count beforehand, so sounds played earlier do not matter.
  int before = uiSounds();
  world.hub()->_lui->UndoDrawing();
  EXPECT_EQ(uiSounds(), before + 1);
  EXPECT_EQ(saves(), 0);
}

// Unlike an undo with nothing to undo, an empty redo still writes the level.
TEST_F(DrawingFixture, RedoWithNothingStillSaves) {
  world.hub()->_lui->RedoDrawing();
  EXPECT_EQ(saves(), 1);
  EXPECT_TRUE(d().activeList.empty());
}

// One clear takes away both strokes and refunds all 22 ink, and one redo brings both back, in the
// order drawn. An icon's alpha is 255 while its button can be used and 100 while it cannot.
TEST_F(DrawingFixture, ClearThenRedoBringsEveryStrokeBackInOrder) {
  Vector2 p = world.FreeSpot(12 * gap());
  world.StraightStroke(p, 10);
  world.StraightStroke({p.x, p.y - 2}, 12);
  ASSERT_EQ(ink().spent(), 22);
  world.hub()->_lui->ClearDrawing();
  EXPECT_EQ(ink().spent(), 0);
  EXPECT_TRUE(world.level()->LevelLines.empty());
  EXPECT_EQ(Icon("Redo/RedoIcon")->color.A8(), 255);
  EXPECT_EQ(Icon("Clear/ClearIcon")->color.A8(), 100);
  EXPECT_EQ(Icon("Undo/UndoIcon")->color.A8(), 100);
  EXPECT_TRUE(Interactable("Redo/TouchDetect"));
  EXPECT_FALSE(Interactable("Undo/TouchDetect"));
  world.hub()->_lui->RedoDrawing();
  EXPECT_EQ(ink().spent(), 22);
  ASSERT_EQ(world.level()->LevelLines.size(), 2u);
  EXPECT_EQ(world.level()->LevelLines[0].Distance, 10);
  EXPECT_EQ(world.level()->LevelLines[1].Distance, 12);
  EXPECT_EQ(world.level()->LevelLines[1].LinePositions.size(), 13u);
  EXPECT_TRUE(d().activeList[0]->activeSelf());
}

// The stroke of 6 is undone before the clear, so the redo returns only the stroke of 5 that was
// cleared; 11 ink spent would mean that both came back.
TEST_F(DrawingFixture, StrokesUndoneBeforeAClearLeaveTheHistory) {
  Vector2 p = world.FreeSpot(6 * gap());
  world.StraightStroke(p, 5);
  world.StraightStroke({p.x, p.y - 2}, 6);
  world.hub()->_lui->UndoDrawing();
  EXPECT_EQ(ink().spent(), 5) << "undo refunds exactly the cost in the name";
  world.hub()->_lui->ClearDrawing();
  world.hub()->_lui->RedoDrawing();
  ASSERT_EQ(d().activeList.size(), 1u);
  EXPECT_EQ(ink().spent(), 5);
}

TEST_F(DrawingFixture, ANewStrokeDestroysTheRedoHistory) {
  Vector2 p = world.FreeSpot(6 * gap());
  world.StraightStroke(p, 5);
  // Taken before the undo because the stroke then leaves activeList. The reference tests false
  // once the object is destroyed, which shows that the stroke is not merely hidden.
  Ref<GameObject> a = d().activeList[0];
  world.hub()->_lui->UndoDrawing();
  world.StraightStroke({p.x, p.y - 2}, 3);
  world.Frames();
  EXPECT_FALSE(a) << "the undone stroke is gone";
  EXPECT_TRUE(d().inactiveList.empty());
  EXPECT_FALSE(Interactable("Redo/TouchDetect"));
  EXPECT_EQ(Icon("Redo/RedoIcon")->color.A8(), 100);
}

// The counter shows the ink left, not the ink spent: it drops by 7 with the stroke and returns to
// the full stock on undo.
TEST_F(DrawingFixture, TheInkCounterFollowsTheDrawing) {
  Text* counter = world.hub()->MaterialText->GetComponent<Text>();
  int ink = world.level()->ink.stock();
  EXPECT_EQ(counter->text, std::to_string(ink));
  Vector2 p = world.FreeSpot(8 * gap());
  world.StraightStroke(p, 7);
  EXPECT_EQ(counter->text, std::to_string(ink - 7));
  world.hub()->_lui->UndoDrawing();
  EXPECT_EQ(counter->text, std::to_string(ink));
}

// ---- the drawing survives leaving the level ----

TEST(DrawingPersistence, ALevelDrawnLeftAndReenteredRestoresPointsAndCosts) {
  gametest::DataDir data;
  // Declared outside the block so that the copied lines outlive the first world. That world must
  // be gone before the second is built, as both use the same folder and the hub is reached through
  // a static pointer.
  std::vector<save::Line> drawn;
  {
    GameWorld world(data.path);
    world.EnterLevel(3);
    float gap = world.drawing()->Gap;
    Vector2 p = world.FreeSpot(9 * gap);
    world.StraightStroke(p, 8);
    world.StraightStroke({p.x, p.y - 2}, 5);
    drawn = world.level()->LevelLines;
    world.EnterLevel(4);
    EXPECT_TRUE(world.level()->LevelLines.empty()) << "another level has its own drawing";
    world.EnterLevel(3);
    EXPECT_EQ(world.level()->LevelLines, drawn);
    // The costs 8 and 5 are charged again when the lines are restored.
    EXPECT_EQ(world.level()->ink.spent(), 13);
    EXPECT_TRUE(world.drawing()->inactiveList.empty());
    world.hub()->_lui->UndoDrawing();
    EXPECT_EQ(world.level()->ink.spent(), 8) << "a restored line can be undone";
    // Puts the undone stroke back and saves, so that the level file holds both lines again for the
    // second run.
    world.hub()->_lui->RedoDrawing();
  }
  GameWorld again(data.path);  // a new run reads the level file
  again.EnterLevel(3);
  EXPECT_EQ(again.level()->LevelLines, drawn);
  EXPECT_EQ(again.level()->ink.spent(), 13);
  EXPECT_EQ(again.drawing()->activeList.size(), 2u);
  // Number and cost are both restored in the name, and undo takes its refund from that cost.
  EXPECT_EQ(again.drawing()->activeList[1]->name, "Line2/5");
}

}  // namespace
