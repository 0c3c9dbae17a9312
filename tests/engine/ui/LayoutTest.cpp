/*
 * These tests check where rectangles end up, from the bare anchor arithmetic up to whole canvases
 * at several screen sizes. The first ones call LayOut, ScaleFor and ExpandScaleFor directly with
 * numbers; the later ones build objects in a UiWorld and compare their screen rectangles. Canvas
 * units count upwards from the lower-left corner while screen rectangles count downwards from the
 * top, so an expected screen y is the screen height less the box's top edge in pixels. Grid tests
 * add that a layout group overrides the places its children were given.
 */
#include <gtest/gtest.h>

#include "UiTestWorld.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/UiTree.h"

using namespace engine;
using engine::testkit::ExpectRect;
using engine::testkit::UiWorld;

namespace {

// One placement to check: the five inputs of a RectTransform and the corners they must give, with
// y growing upwards.
struct LayoutCase {
  const char* what;
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  UiRect expected;  // inside a parent spanning (100, 50)-(1100, 550)
};

TEST(RectLayout, AnchorsPivotAndOffsetsPlaceTheRectangle) {
  const UiRect parent{{100, 50}, {1100, 550}};
  const LayoutCase cases[] = {
      {"centred, fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {{500, 250}, {700, 350}}},
      {"centred, moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -20}, {200, 100}, {{530, 230}, {730, 330}}},
      {"lower-left corner pivot", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 60}, {{110, 70}, {160, 130}}},
      {"upper-right anchor, upper-right pivot", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}, {{990, 500}, {1090, 540}}},
      {"stretched fully", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{100, 50}, {1100, 550}}},
      {"stretched, inset by 20", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {{120, 70}, {1080, 530}}},
      {"stretched across, fixed height at the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {{100, 470}, {1100, 550}}},
      {"pivot off-centre moves growth", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {0, 0}, {400, 200}, {{500, 150}, {900, 350}}},
  };
  // The last case worked out: the anchor is the parent's centre (600, 300), and a quarter of 400
  // lies left of the pivot and three quarters of 200 below it, so the lower-left corner is (500,
  // 150). With stretched anchors sizeDelta is added to the anchored span: 1000 - 40 = 960 wide in
  // the inset case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RectTransform rt;
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.anchoredPosition;
    rt.sizeDelta = c.sizeDelta;
    UiRect r = rt.LayOut(parent);
    EXPECT_NEAR(r.min.x, c.expected.min.x, 1e-3);
    EXPECT_NEAR(r.min.y, c.expected.min.y, 1e-3);
    EXPECT_NEAR(r.max.x, c.expected.max.x, 1e-3);
    EXPECT_NEAR(r.max.y, c.expected.max.y, 1e-3);
  }
}

TEST(RectLayout, EdgeOffsetsReadAndWriteTheCorners) {
  RectTransform rt;
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.pivot = {0.5f, 1};
  rt.SetOffsetMin({10, -240});
  rt.SetOffsetMax({-30, -240});
  // Both offsets are read back after both were written, so setting the upper corner must leave the
  // lower one where it was. The pivot at the top edge makes sure that the conversion takes it into
  // account.
  EXPECT_EQ(rt.offsetMin(), Vector2(10, -240));
  EXPECT_EQ(rt.offsetMax(), Vector2(-30, -240));
  // Both edges 240 lower: the rectangle keeps the parent's height, moved down, inset left and right.
  UiRect r = rt.LayOut({{0, 0}, {1000, 500}});
  // The left edge is 0 + 10 and the right 1000 - 30 = 970; the bottom is 0 - 240 and the top 500 -
  // 240 = 260.
  EXPECT_NEAR(r.min.x, 10, 1e-3);
  EXPECT_NEAR(r.max.x, 970, 1e-3);
  EXPECT_NEAR(r.min.y, -240, 1e-3);
  EXPECT_NEAR(r.max.y, 260, 1e-3);
}

// match 0 follows the width ratio and 1 the height ratio. Between them the blend is geometric:
// 1080 x 1080 gives 0.5625 and 1, and at 0.5 the result is the root of their product, 0.75, where
// a plain average would give 0.78.
TEST(CanvasScaling, BlendsWidthAndHeightRatios) {
  struct Case {
    Vector2 screen;
    float match, expected;
  } cases[] = {
      {{1920, 1080}, 0.5f, 1},   {{1280, 720}, 0.5f, 2.0f / 3},  {{3840, 2160}, 0, 2},
      {{1080, 1080}, 0, 0.5625f}, {{1080, 1080}, 1, 1},          {{1080, 1080}, 0.5f, 0.75f},
      {{2560, 1080}, 1, 1},      {{960, 540}, 0.5f, 0.5f},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
    EXPECT_NEAR(Canvas::ScaleFor(c.screen, {1920, 1080}, c.match), c.expected, 1e-4);
  }
}

// The smaller of the two ratios wins. 1024 x 768 gives 0.533 and 0.711; dividing by 0.533 makes
// the canvas 1920 x 1440, so the reference fits and the spare room goes to the height.
TEST(CanvasScaling, AnExpandingCanvasHoldsTheWholeReferenceAtEveryShape) {
  struct Case {
    Vector2 screen, canvas;
  } cases[] = {
      {{1024, 768}, {1920, 1440}}, {{1280, 800}, {1920, 1200}}, {{1280, 720}, {1920, 1080}},
      {{2560, 1080}, {2560, 1080}}, {{720, 540}, {1920, 1440}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y);
    float k = Canvas::ExpandScaleFor(c.screen, {1920, 1080});
    EXPECT_NEAR(c.screen.x / k, c.canvas.x, 0.5f);
    EXPECT_NEAR(c.screen.y / k, c.canvas.y, 0.5f);
  }
  Canvas canvas;
  EXPECT_TRUE(canvas.expand) << "screens expand unless they ask otherwise";
}

TEST(CanvasScaling, ScreenRectanglesFollowTheScreenSize) {
  for (auto [w, h] : {std::pair{1920, 1080}, {1280, 720}, {1024, 768}}) {
    SCOPED_TRACE(::testing::Message() << w << "x" << h);
    UiWorld world(w, h);
    GameObject* canvas = world.MakeCanvas("Screen");
    // The factor is read from the canvas and not computed here, so the expected rectangles hold
    // for the wide screens and the 4:3 one alike.
    float k = canvas->GetComponent<Canvas>()->scaleFactor();
    GameObject* full = world.engine->CreateObject("Full", canvas);
    auto* rt = full->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    ExpectRect(rt->screenRect(), 0, 0, float(w), float(h));
    // A 200 x 100 unit box 100 units from the lower left corner.
    RectTransform* box = UiWorld::Place(world.engine->CreateObject("Box", canvas), {100, 100}, {200, 100});
    // The box's top edge is at 200 units, hence h - 200 * k for the upper edge on screen.
    ExpectRect(box->screenRect(), 100 * k, h - 200 * k, 200 * k, 100 * k);
    UiRect units = box->canvasRect();
    EXPECT_NEAR(units.min.x, 100, 1e-2);
    EXPECT_NEAR(units.min.y, 100, 1e-2);
    EXPECT_NEAR(units.max.y, 200, 1e-2);
  }
}

TEST(CanvasScaling, ObjectScaleGrowsTheSubtreeAboutThePivot) {
  UiWorld world;
  GameObject* canvas = world.MakeCanvas("Screen");
  GameObject* panel = world.Box(canvas, "Panel", {800, 400}, {200, 200});
  panel->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
  panel->GetComponent<RectTransform>()->anchoredPosition = {900, 500};  // same place, centred pivot
  GameObject* child = world.Box(panel, "Child", {0, 0}, {100, 100});
  // The child sits in the panel's lower-left corner (800, 400), so its top edge is at 500.
  ExpectRect(child->GetComponent<RectTransform>()->screenRect(), 800, 1080 - 500, 100, 100);
  panel->transform.localScale = {2, 2, 1};
  // The panel doubles about its centre (900, 500): its lower-left corner goes to (700, 300).
  ExpectRect(panel->GetComponent<RectTransform>()->screenRect(), 700, 1080 - 700, 400, 400);
  // The child's corner moves with the panel's to (700, 300) and its size doubles to 200, which
  // brings its top edge back to 500.
  ExpectRect(child->GetComponent<RectTransform>()->screenRect(), 700, 1080 - 500, 200, 200);
  EXPECT_EQ(child->GetComponent<RectTransform>()->rect().size(), Vector2(100, 100));  // unscaled
}

TEST(CanvasScaling, ObjectsWithoutRectTransformFillTheirParent) {
  UiWorld world;
  GameObject* canvas = world.MakeCanvas("Screen");
  GameObject* panel = world.Box(canvas, "Panel", {100, 100}, {300, 200});
  GameObject* group = world.engine->CreateObject("Group", panel);
  GameObject* leaf = world.engine->CreateObject("Leaf", group);
  // The panel's centre is (250, 200); half of 50 to each side gives x from 225 and a top edge at
  // 225.
  leaf->AddComponent<RectTransform>()->sizeDelta = {50, 50};  // centred in the group = the panel
  ExpectRect(NodeOf(*group).screenRect(), 100, 1080 - 300, 300, 200);
  ExpectRect(leaf->GetComponent<RectTransform>()->screenRect(), 225, 1080 - 225, 50, 50);
}

TEST(GridLayout, PlacesActiveChildrenInRowsOfFixedColumns) {
  UiWorld world;
  GameObject* canvas = world.MakeCanvas("Screen");
  GameObject* list = world.Box(canvas, "List", {0, 0}, {400, 600}, false);
  auto* grid = list->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 50};
  grid->spacing = {10, 20};
  // The expected places show the order: the first number is the left padding and the third the top
  // one.
  grid->padding = {5, 0, 15, 0};
  grid->constraint = GridConstraint::FixedColumnCount;
  grid->constraintCount = 2;
  std::vector<GameObject*> cells;
  // The position and size given here are deliberately wrong for the list; the grid has to replace
  // both.
  for (int i = 0; i < 6; ++i) cells.push_back(world.Box(list, "Cell" + std::to_string(i), {999, 999}, {1, 1}));
  cells[2]->SetActive(false);  // skipped: the next one takes its place
  // Screen: the list's top edge is at y = 1080 - 600 = 480.
  const Vector2 expected[] = {{5, 495}, {115, 495}, {}, {5, 565}, {115, 565}, {5, 635}};
  for (int i : {0, 1, 3, 4, 5}) {
    SCOPED_TRACE(i);
    ExpectRect(cells[i]->GetComponent<RectTransform>()->screenRect(), expected[i].x, expected[i].y, 100, 50);
  }
}

TEST(GridLayout, FlexibleColumnsAndCentredAlignment) {
  GridLayoutGroup grid;
  grid.cellSize = {100, 100};
  grid.spacing = {10, 10};
  // Three cells of 100 with two gaps of 10 need 320, so 319 leaves two columns and seven cells
  // then take four rows. The spacing counts between cells and not after the last.
  EXPECT_EQ(grid.CellCounts(7, {319, 1000}), std::make_pair(2, 4));  // 3 cells need 320
  EXPECT_EQ(grid.CellCounts(7, {320, 1000}), std::make_pair(3, 3));
  EXPECT_EQ(grid.CellCounts(7, {330, 1000}), std::make_pair(3, 3));
  grid.constraint = GridConstraint::FixedRowCount;
  grid.constraintCount = 3;
  // With three rows fixed, seven cells need 7 / 3 rounded up, which is three columns.
  EXPECT_EQ(grid.CellCounts(7, {330, 1000}), std::make_pair(3, 3));

  UiWorld world;
  GameObject* canvas = world.MakeCanvas("Screen");
  GameObject* list = world.Box(canvas, "List", {0, 0}, {500, 500}, false);
  auto* g = list->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 100};
  g->childAlignment = TextAnchor::MiddleCenter;
  g->constraint = GridConstraint::FixedColumnCount;
  g->constraintCount = 3;
  GameObject* only = world.Box(list, "Only", {0, 0}, {1, 1});
  // One cell: the block is one cell wide, centred in the list.
  ExpectRect(only->GetComponent<RectTransform>()->screenRect(), 200, 1080 - 300, 100, 100);
}

}  // namespace
