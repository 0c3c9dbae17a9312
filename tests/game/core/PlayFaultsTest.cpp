// The level screen's actions while a stroke is still under the finger, ways out of the pause window,
// the accessory drop of a real level and a stored drawing too long to check edge by edge.
#include <gtest/gtest.h>

#include "GameWorld.h"
#include "engine/core/Time.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/LevelUI.h"
#include "game/drawing/Ink.h"
#include "game/progress/Catalogues.h"
#include "game/progress/LevelsManager.h"
#include "game/progress/ShopManager.h"

using namespace engine;
using gametest::GameWorld;

namespace {

// Presses a level-screen control the way the player can: its key or gamepad button (the named
// input action they are bound to), or the on-screen button.
struct Control {
  const char* action;
  const char* button;  // below the hub
};

// Returns whether the control acted: a disabled button does nothing, as for the player.
bool Press(GameWorld& world, const Control& c, bool onScreen) {
  // A click acts inside this call, while a key needs a frame to be seen.
  if (onScreen) {
    GameObject* o = world.hub()->gameObject().Find(c.button);
    EXPECT_NE(o, nullptr) << c.button;
    return o && o->GetComponent<Button>()->Click();
  }
  std::string action = c.action;
  world.Feed([action](Input& in) { in.PressAction(action); });
  world.Frames();
  // Only queued here: the release reaches the game in the next frame the caller runs. The key path
  // returns true even if the game ignored the press.
  world.Feed([action](Input& in) { in.ReleaseAction(action); });
  return true;
}

// The ink spent is exactly what the visible strokes cost plus the points of the stroke being drawn,
// and every stored line cost one unit per point after its first.
void ExpectInkMatchesTheStrokes(GameWorld& world, const std::string& when) {
  Drawing& d = *world.drawing();
  long long cost = 0;
  // A line whose cost cannot be told counts as -1000, which throws the sum off and makes the
  // comparison fail instead of passing unnoticed.
  for (auto& s : d.activeList) cost += Drawing::CostOf(*s).value_or(-1000);
  // The first point is free, so five points cost 4, while none or one cost 0. The test on the size
  // also keeps an empty list from giving -1.
  long long underway = d.pointsList.size() > 1 ? static_cast<long long>(d.pointsList.size()) - 1 : 0;
  EXPECT_EQ(world.level()->ink.spent(), cost + underway) << when;
  ASSERT_EQ(world.level()->LevelLines.size(), d.activeList.size()) << when;
  for (const save::Line& line : world.level()->LevelLines)
    EXPECT_EQ(line.Distance, static_cast<int>(line.LinePositions.size()) - 1) << when;
  EXPECT_EQ(world.hub()->MaterialText->GetComponent<Text>()->text, std::to_string(world.level()->ink.left())) << when;
}

struct MidDrag : ::testing::TestWithParam<std::tuple<Control, bool>> {
  // Declared before the world, because members are built in order and destroyed in reverse: the
  // folder must exist first and go last.
  gametest::DataDir data;
  GameWorld world{data.path};
  void SetUp() override { world.EnterLevel(3); }
};

TEST_P(MidDrag, HistoryActionsFinishTheStrokeFirstAndTheInkAddsUp) {
  auto [control, onScreen] = GetParam();
  float gap = world.drawing()->Gap;
  Vector2 p = world.FreeSpot(8 * gap);
  // A finished line costing 3, two units below the drag, gives Clear and Undo something to act on
  // besides the stroke under the finger.
  world.StraightStroke({p.x, p.y - 2}, 3);
  if (std::string(control.action) == "Redo") world.hub()->_lui->UndoDrawing();  // something to redo
  // A drag with the control pressed twice on the way, the finger never lifted.
  world.Down(p);
  for (int leg = 0; leg < 3; ++leg) {
    // Leg 0 goes to 1 and 2 Gaps from the start, leg 1 to 3 and 4, leg 2 to 5 and 6. The extra
    // 0.01 carries each move just past a whole Gap, so rounding cannot lose a point.
    for (int step = 1; step <= 2; ++step) world.Move({p.x + gap * (2 * leg + step) + 0.01f, p.y});
    ExpectInkMatchesTheStrokes(world, "leg " + std::to_string(leg));
    if (leg < 2) {
      bool acted = Press(world, control, onScreen);
      // A disabled button leaves the stroke going, so it is expected to be finished only when the
      // control acted. One point may remain, since the finger is still down.
      if (acted) {
        EXPECT_LE(world.drawing()->pointsList.size(), 1u) << "the stroke under the finger was finished";
      }
      // Lets the game see the release that Press queued for a key.
      world.Frames();
      ExpectInkMatchesTheStrokes(world, "after press " + std::to_string(leg));
    }
  }
  world.Up({p.x + 6 * gap + 0.01f, p.y});
  ExpectInkMatchesTheStrokes(world, "released");
  for (auto& s : world.drawing()->activeList) {
    auto* collider = s->GetComponent<PolygonCollider2D>();
    EXPECT_TRUE(collider && collider->shapeCount() > 0) << s->name << " is solid";
  }
}

const Control kClear{"Clear", "DrawingCanvas/Clear/TouchDetect"};
const Control kUndo{"Undo", "DrawingCanvas/Undo/TouchDetect"};
const Control kRedo{"Redo", "DrawingCanvas/Redo/TouchDetect"};
// Continue starts the run from the drawing screen; in the pause window the same action restarts
// the level.
const Control kPlay{"Continue", "DrawingCanvas/Play/TouchDetect"};

// Three controls, each by key and by button, make six cases with names such as UndoKey and
// UndoButton.
INSTANTIATE_TEST_SUITE_P(KeysAndButtons, MidDrag,
                         ::testing::Combine(::testing::Values(kClear, kUndo, kRedo), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).action) + (std::get<1>(info.param) ? "Button" : "Key");
                         });

class PlayMidDrag : public ::testing::TestWithParam<bool> {};

TEST_P(PlayMidDrag, MakesTheStrokeSolidAndPaidBeforeTheRun) {
  gametest::DataDir data;
  GameWorld world(data.path);
  world.EnterLevel(3);
  float gap = world.drawing()->Gap;
  Vector2 p = world.FreeSpot(6 * gap);
  world.Down(p);
  // One move spans four Gaps in a single frame. The line still has to cost 4, so the jump must be
  // filled with points and not stored as one long step.
  world.Move({p.x + 4 * gap + 0.01f, p.y});
  long long stock = world.level()->ink.stock();
  ASSERT_TRUE(Press(world, kPlay, GetParam()));
  world.Frames();
  EXPECT_EQ(world.hub()->LevelState, "playing");
  Drawing& d = *world.drawing();
  ASSERT_EQ(d.activeList.size(), 1u);
  EXPECT_EQ(d.activeList[0]->name, "Line1/4");
  EXPECT_GT(d.activeList[0]->GetComponent<PolygonCollider2D>()->shapeCount(), 0);
  EXPECT_EQ(world.level()->Score, stock - 4) << "the leftover ink is scored after the stroke is paid";
  // The finger moves on after the run has begun; the line count and the 4 units spent must not
  // change.
  world.Move({p.x + 6 * gap + 0.01f, p.y});
  world.Up({p.x + 6 * gap + 0.01f, p.y});
  EXPECT_EQ(d.activeList.size(), 1u) << "lifting the finger during the run adds no line";
  EXPECT_EQ(world.level()->LevelLines.size(), 1u);
  EXPECT_EQ(world.level()->ink.spent(), 4);
}

INSTANTIATE_TEST_SUITE_P(KeysAndButtons, PlayMidDrag, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Button" : "Key"; });

// ---- the pause window ----

struct WayOut {
  const char* name;
  const char* action;  // a key's action, or nullptr
  const char* button;  // below the hub, or nullptr
  // True if this way out builds a new LevelManager, false if the paused run simply goes on.
  bool reloads;
};
class PauseWindow : public ::testing::TestWithParam<WayOut> {};

TEST_P(PauseWindow, EveryWayOutResumesAndThePauseButtonStillWorks) {
  const WayOut& way = GetParam();
  gametest::DataDir data;
  GameWorld world(data.path);
  world.EnterLevel(3);
  GameManager& gm = *world.hub();
  GameObject& hub = gm.gameObject();
  // Kept across the reload below, which works because the hub and its canvases outlive the level
  // scene.
  Button* pause = hub.Find("GameplayCanvas/Pause/TouchDetect")->GetComponent<Button>();
  gm._lui->Play();
  world.Frames(2);
  ASSERT_TRUE(pause->Click());
  world.Frames();  // the window's buttons come alive with it
  ASSERT_TRUE(gm.Paused);
  ASSERT_EQ(Time::timeScale(), 0.0f);
  // Kept only to compare addresses, never to read through, since a restart replaces this object.
  LevelManager* before = world.level();
  if (way.action) {
    std::string action = way.action;
    world.Feed([action](Input& in) { in.PressAction(action); });
    world.Frames();
    world.Feed([action](Input& in) { in.ReleaseAction(action); });
  } else {
    ASSERT_TRUE(hub.Find(way.button)->GetComponent<Button>()->Click());
  }
  if (way.reloads) {
    // The old level has setUpDone set as well, so without the pointer comparison the wait would
    // end before the restart had happened.
    ASSERT_TRUE(world.FramesUntil([&] { return world.level() && world.level() != before && world.level()->setUpDone; }));
  }
  world.Frames();
  EXPECT_FALSE(gm.Paused);
  EXPECT_FALSE(gm.PauseCanvas->activeSelf());
  EXPECT_EQ(Time::timeScale(), 1.0f);

  // A restart leads back to drawing, while Resume stays in the run. Play brings both to the same
  // state before the pause button is tried again.
  if (gm.LevelState != "playing") gm._lui->Play();
  world.Frames(2);
  ASSERT_TRUE(pause->Click());
  EXPECT_TRUE(gm.Paused) << "the pause button works again";
  EXPECT_TRUE(gm.PauseCanvas->activeSelf());
  EXPECT_EQ(Time::timeScale(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Ways, PauseWindow,
                         ::testing::Values(WayOut{"ReturnKey", "Continue", nullptr, true},
                                           WayOut{"RestartButton", nullptr, "PauseCanvas/Window/Restart/TouchDetect", true},
                                           WayOut{"ResumeButton", nullptr, "PauseCanvas/Window/Resume", false}),
                         [](const auto& info) { return info.param.name; });

// ---- a real level's drop and stored drawing ----

TEST(LevelScene, TheCompletionScreenShowsTheAccessoryDropped) {
  gametest::DataDir data;
  GameWorld world(data.path);
  world.EnterLevel(3);
  GameManager& gm = *world.hub();
  gm._sm->LoadAccessories();
  // Replaces the level's own drops with a single known one, so exactly one child is expected on
  // the completion screen.
  gm._lms->AllLevels[gm.CurrentLevel].AccessoriesDrop = {"helmet"};
  gm._lui->Play();
  world.level()->GameOver();
  GameObject* holder = gm.CompletedCanvas->Find("LeftSide/AccessoriesDrop/Drop");
  ASSERT_EQ(holder->childCount(), 1u);
  GameObject* icon = holder->GetChild(0)->FindChild("DropIcon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetComponent<Image>()->sprite, gm.GetAccessorySprite("helmet"));
  // Two empty sprites would also be equal, so the comparison above proves something only if this
  // one is not empty.
  EXPECT_FALSE(gm.GetAccessorySprite("helmet").empty());
}

TEST(LevelScene, AStoredLineOfAThousandPointsThatLoopsIsRestoredSolid) {
  gametest::DataDir data;
  save::Line loops;
  for (int i = 0; i < 1000; ++i) {
    double t = i * 0.25;  // loops of radius 2 every 2 units: the line crosses itself ~60 times
    loops.LinePositions.push_back({static_cast<float>(t / 3 + 2 * std::cos(t)), static_cast<float>(20 + 2 * std::sin(t))});
  }
  // Follows the rule for stored lines: 1000 points, the first one free, cost 999.
  loops.Distance = 999;
  {
    GameWorld world(data.path);
    world.EnterLevel(3);
    // Put in both the stored level and the live one so that the two agree when SaveLevels runs.
    // The scope then ends this engine, and the next one has to read the line back from disk.
    world.hub()->_lms->AllLevels[0].LevelLines = {loops};
    world.level()->LevelLines = {loops};
    world.hub()->_lms->SaveLevels();
  }
  GameWorld world(data.path);
  world.EnterLevel(3);
  Drawing& d = *world.drawing();
  ASSERT_EQ(d.activeList.size(), 1u);
  EXPECT_EQ(d.activeList[0]->name, "Line1/999");
  EXPECT_EQ(d.activeList[0]->GetComponent<PolygonCollider2D>()->shapeCount(), 999) << "a box per segment";
  EXPECT_EQ(world.level()->ink.spent(), 999);
  EXPECT_EQ(world.hub()->MaterialText->GetComponent<Text>()->text, std::to_string(world.level()->ink.left()));
  // Undo on a restored line must give back its whole cost, just as for one drawn in this session.
  world.hub()->_lui->UndoDrawing();
  EXPECT_EQ(world.level()->ink.spent(), 0);
}

// ---- the counter follows the ink, whoever changes it ----

TEST(LevelScene, TheInkCounterFollowsPickupsAndRefunds) {
  gametest::DataDir data;
  GameWorld world(data.path);
  world.EnterLevel(3);
  Ink& ink = world.level()->ink;
  Text* counter = world.hub()->MaterialText->GetComponent<Text>();
  long long start = ink.left();
  ink.Add(50);
  // No frame runs between these calls, so the counter has to change within the ink call itself.
  EXPECT_EQ(counter->text, std::to_string(start + 50));
  // After the pickup start + 50 units are left, so this overdraws by 30 and the counter shows 0
  // instead of -30.
  ink.Charge(start + 80);
  EXPECT_EQ(counter->text, "0") << "never negative";
  // Refunds more than was ever spent. The spent amount stops at 0, so the ink returns to start +
  // 50 and does not grow beyond it.
  ink.Refund(start + 1000);
  EXPECT_EQ(ink.spent(), 0);
  EXPECT_EQ(counter->text, std::to_string(start + 50));
}

}  // namespace
