/*
 * These tests send pointer events through whole frames and check which object takes a press and
 * what its listeners receive. A press goes to the topmost raycast target under the pointer, and
 * the object that took it is remembered until the release, wherever that happens; a click needs
 * both ends on the same button. Events use screen pixels with y downwards while boxes are placed
 * in canvas units with y upwards, so canvas y 150 is screen y 930. Listeners count into variables
 * that must outlive the frames.
 */
#include <gtest/gtest.h>

#include "UiTestWorld.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"

using namespace engine;
using engine::testkit::UiWorld;

namespace {

// A 1920 x 1080 screen (canvas units are pixels, y flipped) with a button whose screen rectangle
// is x 100..300, y 880..980.
struct ButtonWorld {
  // The listener keeps a pointer to this object to count the clicks, so a ButtonWorld has to stay
  // where it was built.
  ButtonWorld() {
    canvas = world.MakeCanvas("Screen");
    GameObject* go = world.Box(canvas, "Play", {100, 100}, {200, 100});
    button = go->AddComponent<Button>();
    button->onClick.AddListener([this] { ++clicks; });
  }
  UiWorld world;
  GameObject* canvas = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

TEST(Pointer, PressAndReleaseOverAButtonClicksIt) {
  ButtonWorld w;
  w.world.Frame({UiWorld::Down(200, 930)});
  EXPECT_TRUE(w.button->pressed());
  EXPECT_EQ(w.button->CurrentTint(), w.button->pressedColor);
  EXPECT_EQ(w.clicks, 0);
  // Moving within the button while it is held does not spoil the click; x 250, y 900 is still
  // inside.
  w.world.Frame({UiWorld::Move(250, 900)});
  w.world.Frame({UiWorld::Up(250, 900)});
  EXPECT_EQ(w.clicks, 1);
  EXPECT_FALSE(w.button->pressed());
  EXPECT_EQ(w.world.ui->pressedObject(), nullptr);

  w.world.Frame({UiWorld::Down(150, 950), UiWorld::Up(150, 950)});  // both within one frame
  EXPECT_EQ(w.clicks, 2);
}

TEST(Pointer, ReleaseElsewhereDoesNotClick) {
  ButtonWorld w;
  w.world.Frame({UiWorld::Down(200, 930)});
  w.world.Frame({UiWorld::Move(900, 500)});
  w.world.Frame({UiWorld::Up(900, 500)});
  EXPECT_EQ(w.clicks, 0);
  EXPECT_FALSE(w.button->pressed());
  // Nor does a press that starts elsewhere and ends on the button.
  w.world.Frame({UiWorld::Down(900, 500)});
  w.world.Frame({UiWorld::Move(200, 930)});
  w.world.Frame({UiWorld::Up(200, 930)});
  EXPECT_EQ(w.clicks, 0);
}

TEST(Pointer, NonInteractableButtonCatchesThePressAndDoesNothing) {
  ButtonWorld w;
  int below = 0;
  // A full-screen button on a lower canvas would count the press if the disabled button let it
  // through.
  GameObject* lower = w.world.MakeCanvas("Lower", -1);
  auto* under = w.world.Box(lower, "Under", {0, 0}, {1920, 1080})->AddComponent<Button>();
  under->onClick.AddListener([&] { ++below; });

  w.button->interactable = false;
  w.world.Frame({UiWorld::Down(200, 930)});
  EXPECT_FALSE(w.button->pressed());
  w.world.Frame({UiWorld::Up(200, 930)});
  EXPECT_EQ(w.clicks, 0);
  EXPECT_EQ(below, 0);
  EXPECT_TRUE(w.world.engine->input().IsPointerOverInterface());
  EXPECT_EQ(w.button->CurrentTint().A8(), 100);
  EXPECT_EQ(w.button->GetComponent<Image>()->drawColor().A8(), 100);
  // A click made from code is refused as well, and the return value says so.
  EXPECT_FALSE(w.button->Click());
  EXPECT_EQ(w.clicks, 0);
}

TEST(Pointer, TopmostRaycastTargetTakesThePress) {
  UiWorld world;
  int top = 0, bottom = 0;
  GameObject* high = world.MakeCanvas("High", 5);  // made first, drawn last
  GameObject* low = world.MakeCanvas("Low", 0);
  world.Box(high, "Top", {0, 0}, {500, 500})->AddComponent<Button>()->onClick.AddListener([&] { ++top; });
  world.Box(low, "Bottom", {0, 0}, {1000, 1000})->AddComponent<Button>()->onClick.AddListener([&] { ++bottom; });
  auto click = [&](float x, float y) {
    world.Frame({UiWorld::Down(x, y)});
    world.Frame({UiWorld::Up(x, y)});
  };
  // Screen y 1000 is canvas y 80, a point inside both buttons, so the canvas order decides.
  click(100, 1000);
  EXPECT_EQ(top, 1);
  EXPECT_EQ(bottom, 0);
  click(800, 200);  // outside the top button
  EXPECT_EQ(bottom, 1);

  // Within one canvas the later sibling is on top; a graphic that is no raycast target lets it through.
  GameObject* cover = world.Box(low, "Cover", {0, 0}, {1000, 1000});
  click(800, 200);
  EXPECT_EQ(bottom, 1);
  cover->GetComponent<Image>()->raycastTarget = false;
  click(800, 200);
  EXPECT_EQ(bottom, 2);

  high->SetActive(false);  // a hidden screen takes nothing
  click(100, 1000);
  EXPECT_EQ(top, 1);
  EXPECT_EQ(bottom, 3);
}

TEST(Pointer, PressOnAChildGraphicReachesTheButton) {
  ButtonWorld w;
  w.button->GetComponent<Image>()->raycastTarget = false;
  // The icon's screen rectangle is x 150 to 250, y 905 to 955. With the button's own image out of
  // the way, a press there must find its way up to the parent.
  w.world.Box(&w.button->gameObject(), "Icon", {50, 25}, {100, 50});
  w.world.Frame({UiWorld::Down(200, 930)});
  w.world.Frame({UiWorld::Up(200, 930)});
  EXPECT_EQ(w.clicks, 1);
  w.world.Frame({UiWorld::Down(110, 970)});  // on the button but outside the icon: nothing catches it
  w.world.Frame({UiWorld::Up(110, 970)});
  EXPECT_EQ(w.clicks, 1);
}

TEST(Pointer, OverInterfaceFollowsActiveRaycastTargets) {
  ButtonWorld w;
  // This asks the input directly, so activity changes have to show without a frame in between.
  auto over = [&](float x, float y) { return w.world.engine->input().overInterface(Vector2{x, y}); };
  EXPECT_TRUE(over(200, 930));
  EXPECT_FALSE(over(600, 930));
  w.button->gameObject().SetActive(false);
  EXPECT_FALSE(over(200, 930));
  w.button->gameObject().SetActive(true);
  // The objects stay active here; switching off their canvas alone must take them out of reach.
  w.canvas->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_FALSE(over(200, 930));
}

TEST(Pointer, TriggerReportsPressAndReleaseWherever) {
  UiWorld world;
  GameObject* canvas = world.MakeCanvas("Screen");
  auto* tilt = world.Box(canvas, "TouchDetect", {0, 0}, {200, 200})->AddComponent<EventTrigger>();
  int downs = 0, ups = 0;
  tilt->onPointerDown.AddListener([&] { ++downs; });
  tilt->onPointerUp.AddListener([&] { ++ups; });
  world.Frame({UiWorld::Down(100, 1000)});
  EXPECT_EQ(downs, 1);
  EXPECT_TRUE(tilt->held());
  // Far outside the 200 x 200 area: leaving it does not end the hold, and the release is still
  // reported to the trigger.
  world.Frame({UiWorld::Move(1500, 100)});
  EXPECT_EQ(ups, 0);
  world.Frame({UiWorld::Up(1500, 100)});
  EXPECT_EQ(ups, 1);
  EXPECT_FALSE(tilt->held());

  // Disabled while held: the release still ends the hold; a disabled trigger takes no new press.
  world.Frame({UiWorld::Down(100, 1000)});
  tilt->SetEnabled(false);
  world.Frame({UiWorld::Up(100, 1000)});
  EXPECT_EQ(ups, 2);
  world.Frame({UiWorld::Down(100, 1000)});
  world.Frame({UiWorld::Up(100, 1000)});
  // The two earlier presses are counted and the one made while disabled is not.
  EXPECT_EQ(downs, 2);
}

TEST(Pointer, AFailingListenerIsLoggedAndTheGameGoesOn) {
  ButtonWorld w;
  w.button->onClick.AddListener([] { throw std::runtime_error("boom"); });
  log::Capture capture;
  w.world.Frame({UiWorld::Down(200, 930)});
  w.world.Frame({UiWorld::Up(200, 930)});
  EXPECT_EQ(w.clicks, 1);
  EXPECT_TRUE(capture.Contains("boom"));
  // The log names the object by its path from the canvas, which tells whose listener failed.
  EXPECT_TRUE(capture.Contains("Screen/Play"));
  // A second click shows that the exception left neither the button nor the pointer state stuck.
  w.world.Frame({UiWorld::Down(200, 930), UiWorld::Up(200, 930)});
  EXPECT_EQ(w.clicks, 2);
}

}  // namespace
