/*
 * These tests check how key actions move the focus between buttons, press the focused one and are
 * kept from the game when the interface has used them. The fixture binds the keys, builds canvases
 * of numbered buttons and records the clicks by screen name; Tap then plays a press and a release
 * through whole frames. A FocusScope on a canvas lets the keys drive it, and the canvas order
 * decides which screen is in front. What the game would see is read from the input after the frame
 * that carried the press.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "UiTestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiTree.h"

#include <map>

using namespace engine;
using testkit::UiWorld;

namespace {

// The lambda keeps the bare pointer, so the action name has to outlive the frame it is used in;
// string literals do.
std::function<void(Input&)> Press(const char* action) { return [=](Input& in) { in.PressAction(action); }; }
std::function<void(Input&)> Release(const char* action) { return [=](Input& in) { in.ReleaseAction(action); }; }

// A screen of buttons in a grid of `cols` columns, 200 units apart, numbered from the upper left.
struct Screen {
  GameObject* root = nullptr;
  std::vector<Button*> buttons;
  std::vector<std::string> clicked;
};

struct Focus : ::testing::Test {
  UiWorld world;
  // The actions' keys as the game binds them (a data-folder file, so the test does not depend on
  // which content folder earlier tests left set).
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("pellavia-focus-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // LoadBindings reads it. Return and Left each serve two actions, which the test of used
    // presses depends on.
    std::ofstream(dir / "bindings.json") << R"({"Continue": {"keys": ["Return"], "buttons": ["a"]},
      "Submit": {"keys": ["Return"], "buttons": ["a"]}, "TiltLeft": {"keys": ["Left"], "buttons": ["dpleft"]},
      "NavigateLeft": {"keys": ["Left"], "buttons": ["dpleft"]}})";
    world.engine->input().LoadBindings(dir.string());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;

  // Fills rows from the top: with 3 columns, button 4 is in column 1 of row 1, at x = 100 + 200 =
  // 300 and y = 900 - 200 = 700.
  Screen Make(const std::string& name, int count, int cols, int order) {
    Screen s;
    s.root = world.MakeCanvas(name, order);
    for (int i = 0; i < count; ++i) {
      float x = 100.0f + 200.0f * static_cast<float>(i % cols), y = 900.0f - 200.0f * static_cast<float>(i / cols);
      GameObject* b = world.Box(s.root, name + std::to_string(i), {x, y}, {120, 120});
      Button* button = b->AddComponent<Button>();
      // The listener holds a pointer to the screen's list inside the map; std::map does not move
      // its entries when other screens are added. The index is copied, as i changes with the loop.
      button->onClick.AddListener([list = &clickedBy[name], i] { list->push_back(std::to_string(i)); });
      s.buttons.push_back(button);
    }
    return s;
  }
  void Tap(const char* action) {
    // Press and release take a frame each, so that the next Tap counts as a new press.
    world.Frame({Press(action)});
    world.Frame({Release(action)});
  }
  Button* focused() { return world.ui->navigator().focused(); }
  std::map<std::string, std::vector<std::string>> clickedBy;
};

TEST_F(Focus, ArrowsMoveBetweenButtonsAndSubmitPressesTheFocusedOne) {
  Screen s = Make("Menu", 6, 3, 0);
  s.root->AddComponent<FocusScope>();
  world.Frame();
  EXPECT_EQ(focused(), nullptr) << "nothing shows before a key is used";
  Tap("NavigateDown");
  EXPECT_EQ(focused(), s.buttons[0]) << "the first key focuses the upper-left button";
  Tap("NavigateRight");
  Tap("NavigateRight");
  EXPECT_EQ(focused(), s.buttons[2]);
  Tap("NavigateRight");
  EXPECT_EQ(focused(), s.buttons[2]) << "nothing further right: the focus stays";
  Tap("NavigateDown");
  EXPECT_EQ(focused(), s.buttons[5]);
  s.buttons[4]->interactable = false;
  Tap("NavigateLeft");
  EXPECT_EQ(focused(), s.buttons[3]) << "a button that cannot be pressed is passed over";
  Tap("Submit");
  EXPECT_EQ(clickedBy["Menu"], std::vector<std::string>{"3"});
  // A pointer press hands the lead back: the ring goes, the next key shows it where it was.
  world.Frame({UiWorld::Down(5, 5), UiWorld::Up(5, 5)});
  EXPECT_EQ(focused(), nullptr);
  Tap("NavigateUp");
  EXPECT_EQ(focused(), s.buttons[3]);
}

TEST_F(Focus, ThePressUsedByTheInterfaceDoesNotReachTheGame) {
  Screen s = Make("Menu", 2, 2, 0);
  s.root->AddComponent<FocusScope>();
  bool continued = false, tilted = false;
  // Test input presses actions, not keys, so both actions bound to Left have to be pressed by
  // hand, as the real key would do.
  world.Frame({Press("NavigateLeft"), Press("TiltLeft")});  // one key, two actions: Left
  tilted = world.engine->input().GetActionDown("TiltLeft");
  world.Frame({Release("NavigateLeft"), Release("TiltLeft")});
  world.Frame({Press("Submit"), Press("Continue")});  // Return
  continued = world.engine->input().GetActionDown("Continue");
  EXPECT_FALSE(tilted);
  EXPECT_FALSE(continued);
  // The click proves that the button took Submit, and so why Continue was withheld.
  EXPECT_EQ(clickedBy["Menu"].size(), 1u);
}

TEST_F(Focus, OnlyTheScreenInFrontIsDrivenAndBackPressesItsBackButton) {
  Screen below = Make("Level", 2, 2, 0);
  below.root->AddComponent<FocusScope>();
  Screen front = Make("Shop", 3, 3, 10);
  FocusScope* scope = front.root->AddComponent<FocusScope>();
  scope->backButton = front.buttons[2];
  // Button 1 is chosen because the plain rule, the upper-left button, would give button 0.
  scope->firstSelected = front.buttons[1];
  world.Frame();
  Tap("NavigateDown");
  EXPECT_EQ(focused(), front.buttons[1]) << "the scope's first choice";
  Tap("Back");
  EXPECT_EQ(clickedBy["Shop"], std::vector<std::string>{"2"});
  // The screen in front goes: the one below takes the keys, and the focus moves there at once.
  front.root->SetActive(false);
  world.Frame();
  EXPECT_EQ(focused(), below.buttons[0]);
  // Pressed without a release, so that the action can still be read as newly down after this
  // frame.
  world.Frame({Press("Back")});
  EXPECT_TRUE(world.engine->input().GetActionDown("Back")) << "no back button: the game keeps the back action";
  EXPECT_TRUE(clickedBy["Level"].empty());
}

TEST_F(Focus, AScreenWithoutAScopeKeepsTheKeysForTheGame) {
  Screen below = Make("Drawing", 2, 2, 0);
  below.root->AddComponent<FocusScope>();
  // Order 10 puts this canvas in front. Having no scope, it also keeps the keys from the scope
  // below.
  Make("Gameplay", 2, 2, 10);  // the run's buttons, no scope
  world.Frame({Press("NavigateLeft"), Press("TiltLeft")});
  EXPECT_TRUE(world.engine->input().GetActionDown("TiltLeft"));
  EXPECT_EQ(focused(), nullptr);
}

TEST_F(Focus, TheFocusScrollsAListToShowItsEntry) {
  GameObject* root = world.MakeCanvas("Levels");
  root->AddComponent<FocusScope>();
  GameObject* viewport = world.Box(root, "List", {100, 100}, {400, 400});
  viewport->AddComponent<RectMask2D>();
  GameObject* content = world.engine->CreateObject("Content", viewport);
  auto* rect = content->AddComponent<RectTransform>();
  // The content hangs from the viewport's top edge and spans its width. Its 2000 units hold ten
  // cells of 200, of which the 400 unit viewport can show two at a time.
  rect->anchorMin = {0, 1}, rect->anchorMax = {1, 1}, rect->pivot = {0.5f, 1};
  rect->sizeDelta = {0, 2000};
  auto* grid = content->AddComponent<GridLayoutGroup>();
  grid->cellSize = {400, 200};
  grid->constraint = GridConstraint::FixedColumnCount;
  grid->constraintCount = 1;
  auto* list = viewport->AddComponent<ScrollRect>();
  list->content = rect;
  list->horizontal = false;
  std::vector<Button*> entries;
  for (int i = 0; i < 10; ++i) {
    GameObject* e = world.engine->CreateObject("Entry" + std::to_string(i), content);
    e->AddComponent<RectTransform>();
    e->AddComponent<Image>();
    entries.push_back(e->AddComponent<Button>());
  }
  world.Frame();
  Tap("NavigateDown");
  ASSERT_EQ(focused(), entries[0]);
  for (int i = 0; i < 6; ++i) Tap("NavigateDown");
  ASSERT_EQ(focused(), entries[6]);
  // Entry 6 starts far below the viewport, so its rectangle can lie inside only if the list has
  // scrolled. Half a pixel is allowed for rounding.
  RectF shown = NodeOf(entries[6]->gameObject()).screenRect();
  RectF view = NodeOf(*viewport).screenRect();
  EXPECT_GE(shown.y, view.y - 0.5f);
  EXPECT_LE(shown.y + shown.h, view.y + view.h + 0.5f) << "scrolled into view";
}

}  // namespace
