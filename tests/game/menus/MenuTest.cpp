/*
 * Drives the menu screens through a running hub and checks which screen is shown, which phase the
 * hub is in and what is stored. Buttons are pressed by object path or through the level UI's
 * methods, and keys are fed as input actions. LevelState is the shared thread: opening a screen
 * replaces it and closing puts back the phase that was there before. Animator flags change at the
 * press, while the sliding menu's object follows some frames later, so tests wait for it before
 * pressing anything inside it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "MenuWorld.h"
#include "engine/core/Files.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/render/SpriteRenderer.h"
#include "game/level/LevelManager.h"
#include "game/progress/Catalogues.h"
#include "game/progress/StoredKeys.h"

#include <chrono>
#include <thread>

using namespace engine;
using menutest::MenuWorld;

namespace {

// A null reference counts as not shown, so checks that a screen is hidden also hold when there is
// no such object.
bool Active(const Ref<GameObject>& screen) { return screen && screen->activeSelf(); }

TEST(Menu, TheMenuButtonSlidesTheMenuInAndOut) {
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  // The flag is checked right after each press, but the Menu object is switched by the animation.
  // It therefore gets up to 30 frames to appear and the same to disappear.
  Animator* menu = w.hub()->DrawingCanvas->GetComponent<Animator>();
  ASSERT_TRUE(w.Press("GameManager/DrawingCanvas/MenuButton/TouchDetect").ok());
  EXPECT_TRUE(menu->GetBool("OpenMenu"));
  ASSERT_TRUE(w.FramesUntil([&] { return w.hub()->DrawingCanvas->Find("Menu")->activeSelf(); }, 30));
  ASSERT_TRUE(w.Press("GameManager/DrawingCanvas/MenuButton/TouchDetect").ok());
  EXPECT_FALSE(menu->GetBool("OpenMenu"));
  EXPECT_TRUE(w.FramesUntil([&] { return !w.hub()->DrawingCanvas->Find("Menu")->activeSelf(); }, 30));
}

// The screen is a pointer to a member of GameManager because this table is built before any hub
// exists. The test applies it to the hub of its own world.
struct ScreenCase {
  const char* name;
  const char* menuButton;
  const char* closeButton;
  const char* phase;
  Ref<GameObject> GameManager::*screen;
  const char* flag;
};
class MenuScreens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(MenuScreens, OpenSetsTheScreensPhaseAndCloseReturnsToDrawing) {
  const ScreenCase& c = GetParam();
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  ASSERT_TRUE(w.Press("GameManager/DrawingCanvas/MenuButton/TouchDetect").ok());
  ASSERT_TRUE(w.FramesUntil([&] { return w.hub()->DrawingCanvas->Find("Menu")->activeSelf(); }, 30));
  ASSERT_TRUE(w.Press(std::string("GameManager/DrawingCanvas/Menu/") + c.menuButton).ok());
  GameObject* screen = (w.hub()->*c.screen).get();
  EXPECT_TRUE(screen->activeSelf());
  EXPECT_TRUE(screen->GetComponent<Animator>()->GetBool(c.flag));
  EXPECT_EQ(w.hub()->LevelState, c.phase);
  // Lets the opening animation run before Close is pressed. Closing needs no such wait: the screen
  // is inactive and the phase restored as soon as the press returns.
  w.Frames(30);
  ASSERT_TRUE(w.Press(std::string("GameManager/") + c.closeButton).ok());
  EXPECT_FALSE(screen->activeSelf());
  EXPECT_EQ(w.hub()->LevelState, "drawing");
}
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuScreens,
    ::testing::Values(ScreenCase{"shop", "Shop", "ShopCanvas/Close", "shop", &GameManager::ShopCanvas, "OpenShop"},
                      ScreenCase{"levels", "Levels", "LevelMenuCanvas/Close", "levels", &GameManager::LevelMenuCanvas,
                                 "OpenLevelsMenu"},
                      ScreenCase{"settings", "Settings", "SettingsCanvas/Close", "settings", &GameManager::SettingsCanvas,
                                 "OpenSettings"}),
    [](const auto& info) { return std::string(info.param.name); });

// Pausing does not replace LevelState, which is why the list can return to "playing" while Paused
// stays true and the pause window is shown again.
TEST(Menu, TheLevelListOpenedFromThePauseWindowClosesBackToTheRunningLevel) {
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  w.ui().Play();
  w.Frames(5);
  ASSERT_TRUE(w.Press("GameManager/GameplayCanvas/Pause/TouchDetect").ok());
  ASSERT_TRUE(w.Press("GameManager/PauseCanvas/Window/Levels").ok()) << "the Levels button, named by its object";
  EXPECT_EQ(w.hub()->LevelState, "levels");
  EXPECT_TRUE(Active(w.hub()->LevelMenuCanvas));
  ASSERT_TRUE(w.Press("GameManager/LevelMenuCanvas/Close").ok());
  EXPECT_EQ(w.hub()->LevelState, "playing") << "not back to drawing under a running level";
  EXPECT_TRUE(w.hub()->Paused);
  EXPECT_TRUE(Active(w.hub()->PauseCanvas));
}

TEST(Menu, ALevelChosenFromThePausedRunLeavesThePauseBehind) {
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  w.ui().Play();
  w.ui().Pause();
  w.ui().OpenLevelsMenu();
  ASSERT_TRUE(w.Press("GameManager/LevelMenuCanvas/Placeholder/LevelsList/Content/Level1").ok());
  EXPECT_FALSE(w.hub()->Paused);
  // Loading takes many frames, so the predicate tests for a level before reading it. The wait ends
  // when the chosen level is set up and back in the drawing phase.
  ASSERT_TRUE(w.FramesUntil([&] { return w.level() && w.level()->setUpDone && w.hub()->LevelState == "drawing"; }, 600));
  EXPECT_FALSE(Active(w.hub()->LevelMenuCanvas));
}

TEST(Menu, TheEndingsLevelsButtonOpensTheLevelList) {
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  // The phase is set by hand instead of finishing a run. It has to be set before the press, since
  // it is the value that closing the list must bring back.
  w.hub()->LevelState = "completed";
  w.hub()->EndingCanvas->SetActive(true);
  ASSERT_TRUE(w.Press("GameManager/EndingCanvas/Window/Levels").ok());
  EXPECT_EQ(w.hub()->LevelState, "levels");
  w.ui().CloseLevelsMenu();
  EXPECT_EQ(w.hub()->LevelState, "completed");
}

// The inner scope destroys the first world before the second one starts on the same data folder,
// so the badge can only come back from stored data. Opening the shop clears both badge objects and
// the stored flag, so another restart would not bring it back.
TEST(Menu, TheBadgeSurvivesARestartUntilTheShopOpens) {
  gametest::DataDir data;
  {
    MenuWorld w(data.path);
    w.Start();
    w.ui().Badge(true);
    w.Frames();
  }
  MenuWorld w(data.path);
  w.Start();
  EXPECT_TRUE(w.hub()->DrawingCanvas->Find("Menu/Shop/Badge")->activeSelf());
  EXPECT_TRUE(w.hub()->DrawingCanvas->Find("MenuButton/Badge")->activeSelf());
  w.ui().OpenShop();
  EXPECT_FALSE(w.hub()->DrawingCanvas->Find("Menu/Shop/Badge")->activeSelf());
  EXPECT_FALSE(w.hub()->DrawingCanvas->Find("MenuButton/Badge")->activeSelf());
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kShowBadge), 0);
}

TEST(Menu, RateStoresTheFlagAndOpensTheStorePageAndAnEmptyLinkOpensNothing) {
  gametest::DataDir data;
  MenuWorld w(data.path);
  std::string opened = data.path + "/opened.txt";
  std::string opener = data.path + "/opener.sh";
  {
    std::ofstream script(opener);
    script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened << "'\n";
  }
  // The script is started as a program and needs the execute permission.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  w.Set("opener", opener);
  w.Start();
  // Called before Rate so that a wrongly opened empty link would leave a blank line in the file
  // and fail the exact comparison below.
  w.ui().OpenLink("");
  w.ui().Rate();
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kRate), 1);
  // The opener runs outside the test's frames, so the file is polled in real time: 200 tries of 10
  // ms, about two seconds at most.
  for (int i = 0; i < 200 && !files::Exists(opened); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  auto text = files::ReadFile(opened);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(), w.hub()->AppLink + "\n") << "only the store page was opened";
}

TEST(Menu, ClosingTheShopRedrawsTheRiderInTheNewColour) {
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  w.ui().OpenShop();
  // The colour is made owned first, because selecting a colour that is not owned changes nothing.
  w.shop().ColorsData[Colors::GetColorIndexByName("green3")] = true;
  w.shop().SelectColor("green3", false);
  w.ui().CloseShop();
  // The rider is looked up after the shop closes, since closing is the step that redraws it.
  GameObject* torso = w.level()->Character->Find("pTORSO/Sprite");
  ASSERT_NE(torso, nullptr);
  auto* sprite = torso->GetComponent<SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->color, static_cast<Color>(Colors::GetColor("green3")));
}

TEST(Menu, KeysOpenTheMenuAndItsScreensAndBackClosesTheScreenInFront) {
  gametest::DataDir data;
  MenuWorld w(data.path);
  w.Start();
  // Press and release get separate frames, so the game sees the action go down and then up. The
  // name is captured by value and does not depend on the caller's pointer.
  auto tap = [&](const char* action) {
    std::string a = action;
    w.Feed([a](Input& in) { in.PressAction(a); });
    w.Frames();
    w.Feed([a](Input& in) { in.ReleaseAction(a); });
    w.Frames();
  };
  auto& keys = w.engine->GetModule<UiSystem>()->navigator();
  tap("NavigateDown");
  ASSERT_NE(keys.focused(), nullptr);
  EXPECT_EQ(keys.focused()->gameObject().Path(), "GameManager/DrawingCanvas/MenuButton/TouchDetect");
  tap("Submit");
  ASSERT_TRUE(w.FramesUntil([&] { return w.hub()->DrawingCanvas->Find("Menu")->activeSelf(); }, 30));
  w.Frames();
  ASSERT_NE(keys.focused(), nullptr) << "the opened menu takes the focus";
  EXPECT_EQ(keys.focused()->gameObject().Path(), "GameManager/DrawingCanvas/Menu/Shop/TouchDetect");
  tap("NavigateDown");
  EXPECT_EQ(keys.focused()->gameObject().Path(), "GameManager/DrawingCanvas/Menu/Levels/TouchDetect");
  tap("Submit");
  EXPECT_EQ(w.hub()->LevelState, "levels");
  // The same key can confirm a menu entry and start a run. CameraFollow staying false shows that
  // the focused entry consumed it.
  EXPECT_FALSE(w.level()->CameraFollow) << "the Return key pressed the entry, it did not also start the run";
  w.Frames(2);
  ASSERT_NE(keys.focused(), nullptr);
  // Compares the nearest canvas rather than a path: any control of the level list may hold the
  // focus, but not one in the menu behind it.
  EXPECT_EQ(keys.focused()->gameObject().GetComponentInParent<Canvas>(), w.hub()->LevelMenuCanvas->GetComponent<Canvas>());
  tap("Back");
  EXPECT_EQ(w.hub()->LevelState, "drawing");
  EXPECT_FALSE(w.hub()->LevelMenuCanvas->activeSelf());
  // The first Back closed the list in front, and the menu behind it was still open. Back closes
  // one layer per press.
  tap("Back");
  EXPECT_FALSE(w.hub()->DrawingCanvas->GetComponent<Animator>()->GetBool("OpenMenu")) << "back closes the menu too";
}

}  // namespace
