/*
 * These tests drive an Animator through a small pop-up scene and compare its states, times and
 * animated values after a known number of frames. PopupWorld loads the scene and keeps pointers to
 * the animated objects; a test sets parameters, runs frames of 1/60 second and reads the result
 * from the panel or the popup. Parameter changes are picked up when a frame runs, so the count of
 * frames between a change and its check matters. The last test loads faulty definitions instead
 * and expects the scene to be refused with a telling message.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/core/TestWorld.h"

using namespace engine;
using engine::testkit::TestWorld;

namespace {

// A pop-up: opens by sliding in and fading in, idles, closes (hiding its panel) on the flag "Close";
// a second layer blinks once per trigger.
std::string PopupScene(const std::string& updateMode = "Normal") {
  // The raw string is interrupted to insert updateMode. In PopupOpen the alpha track must stay
  // after the color track: the colour key carries alpha 0, and the later track has to overwrite it
  // for the fade to show.
  return R"({"objects": [{"name": "Popup", "components": [
    {"type": "Animator", "updateMode": ")" + updateMode + R"(",
     "parameters": [{"name": "Close", "type": "Bool"}, {"name": "Blink", "type": "Trigger"},
                    {"name": "Sticky", "type": "Bool", "default": true}],
     "layers": [
       {"name": "Base", "defaultState": "PopupOpen",
        "states": [
          {"name": "PopupOpen", "duration": 0.5, "tracks": [
            {"target": "Panel", "property": "anchoredPosition",
             "keys": [{"time": 0, "value": [0, -1000]}, {"time": 0.5, "value": [0, 0]}]},
            {"target": "Panel", "property": "color", "keys": [{"time": 0, "value": "#FF000000"}]},
            {"target": "Panel", "property": "alpha", "keys": [{"time": 0, "value": 0}, {"time": 0.25, "value": 1}]}]},
          {"name": "PopupIdle", "duration": 1, "loop": true, "tracks": [
            {"property": "localScale", "keys": [{"time": 0, "value": [1, 1]}, {"time": 0.5, "value": [2, 2]},
                                                {"time": 1, "value": [1, 1]}]}]},
          {"name": "PopupClose", "duration": 0.25, "tracks": [
            {"target": "Panel", "property": "active", "keys": [{"time": 0, "value": true}, {"time": 0.25, "value": false}]}]}],
        "transitions": [
          {"from": "PopupOpen", "to": "PopupIdle", "exitTime": 1},
          {"from": "any", "to": "PopupClose", "conditions": [{"parameter": "Close", "equals": true}]}]},
       {"name": "Effects",
        "states": [{"name": "Still"}, {"name": "Blink", "duration": 0.1}],
        "transitions": [{"from": "any", "to": "Blink", "conditions": [{"parameter": "Blink"}]},
                        {"from": "Blink", "to": "Still", "exitTime": 1}]}]}],
    "children": [{"name": "Panel", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]})";
}

// Loads the scene and looks up its objects. The pointers refer to objects owned by world's engine,
// so they are valid for as long as the scene is loaded. A failed load is reported, but the lookups
// below it still run.
struct PopupWorld {
  explicit PopupWorld(const std::string& updateMode = "Normal") : world({{"popup", PopupScene(updateMode)}}) {
    Status s = world.engine->scenes().LoadSceneNow(0);
    EXPECT_TRUE(s.ok()) << s.message();
    popup = world.engine->activeScene().Find("Popup");
    anim = popup->GetComponent<Animator>();
    panel = popup->FindChild("Panel");
  }
  Vector2 PanelPosition() const { return panel->GetComponent<RectTransform>()->anchoredPosition; }
  TestWorld world;
  GameObject* popup = nullptr;
  Animator* anim = nullptr;
  GameObject* panel = nullptr;
};

TEST(Animator, PlaysTracksAndLeavesOnExitTime) {
  PopupWorld w;
  EXPECT_EQ(w.anim->GetCurrentStateName(0), "PopupOpen");
  EXPECT_EQ(w.anim->GetCurrentStateName(1), "Still");
  EXPECT_TRUE(w.anim->GetBool("Sticky"));  // declared default
  w.world.Frames(15);                       // a quarter second
  // 15 frames are 0.25 s, half of the 0.5 s state. The slide from -1000 to 0 is then at -500,
  // while the alpha track has just reached its last key.
  EXPECT_NEAR(w.anim->GetNormalizedTime(0), 0.5f, 1e-3);
  EXPECT_NEAR(w.PanelPosition().y, -500, 1);
  Color c = w.panel->GetComponent<Image>()->color;
  EXPECT_EQ(c.r, 1);  // the colour track wrote red, the alpha track (later) its own alpha
  EXPECT_EQ(c.g, 0);
  EXPECT_NEAR(c.a, 1, 1e-3);
  w.world.Frames(15);
  // 30 frames bring the state to its end, but the exit transition is taken by the next frame. The
  // small allowance covers the rounding of the summed frame times.
  EXPECT_TRUE(w.anim->IsInState(0, "PopupOpen"));
  EXPECT_GE(w.anim->GetNormalizedTime(0), 1 - 1e-4f);
  EXPECT_NEAR(w.PanelPosition().y, 0, 1e-3);
  w.world.Frames(1);
  EXPECT_TRUE(w.anim->IsInState(0, "PopupIdle"));
  // The frame that takes the transition does not also advance the new state, so its time is
  // exactly zero.
  EXPECT_EQ(w.anim->GetNormalizedTime(0), 0);
  w.world.Frames(30);  // half a pass of the looping idle
  // 30 frames are 0.5 s into the 1 s loop, where the key holds the scale 2.
  EXPECT_NEAR(w.popup->transform.localScale.x, 2, 1e-2);
  w.world.Frames(60);  // one more pass: the normalised time counts passes
  EXPECT_NEAR(w.anim->GetNormalizedTime(0), 1.5f, 1e-3);
  EXPECT_NEAR(w.popup->transform.localScale.x, 2, 1e-2);
}

TEST(Animator, BoolFlagsAndTriggersFireTransitions) {
  PopupWorld w;
  // The opening takes 30 frames and the 31st enters PopupIdle, so Close is set while the popup
  // idles.
  w.world.Frames(40);
  w.anim->SetBool("Close", true);
  w.world.Frames(1);
  EXPECT_TRUE(w.anim->IsInState(0, "PopupClose"));
  EXPECT_TRUE(w.panel->activeSelf());
  // 16 frames are about 0.267 s, just past the key at 0.25 s that hides the panel.
  w.world.Frames(16);
  EXPECT_FALSE(w.panel->activeSelf());
  // The flag stays set, yet "any" does not restart the state it leads to: time runs on past 1.
  w.world.Frames(14);
  EXPECT_TRUE(w.anim->IsInState(0, "PopupClose"));
  // 16 and 14 frames make 0.5 s, twice the 0.25 s duration. A restart by the flag would have put
  // the time back to 0.
  EXPECT_NEAR(w.anim->GetNormalizedTime(0), 2, 1e-3);

  w.anim->SetTrigger("Blink");
  w.world.Frames(1);
  EXPECT_TRUE(w.anim->IsInState(1, "Blink"));
  // Blink lasts 0.1 s, or 6 frames; the others leave room for the exit transition and for
  // rounding.
  w.world.Frames(8);
  EXPECT_TRUE(w.anim->IsInState(1, "Still"));  // consumed: it blinks once
  w.world.Frames(10);
  EXPECT_TRUE(w.anim->IsInState(1, "Still"));

  w.anim->SetTrigger("Blink");
  // No frame runs between setting and resetting, so the trigger is gone before a transition could
  // use it.
  w.anim->ResetTrigger("Blink");
  w.world.Frames(1);
  EXPECT_TRUE(w.anim->IsInState(1, "Still"));

  // Play switches state at once, without a frame. Close is still set here, and another frame would
  // let the "any" transition lead back to PopupClose.
  w.anim->Play("PopupIdle");
  EXPECT_TRUE(w.anim->IsInState(0, "PopupIdle"));
  EXPECT_EQ(w.anim->GetNormalizedTime(0), 0);
}

TEST(Animator, NormalTimeStopsAtTimeScaleZeroUnscaledRunsOn) {
  for (const char* mode : {"Normal", "UnscaledTime"}) {
    SCOPED_TRACE(mode);
    PopupWorld w(mode);
    w.world.Frames(6);
    float before = w.anim->GetNormalizedTime(0);
    // The time scale is shared by the whole process, so it is put back to 1 at the end of the
    // pass; otherwise the next mode and later tests would start with time stopped.
    Time::SetTimeScale(0);
    w.world.Frames(6);
    float after = w.anim->GetNormalizedTime(0);
    if (std::string(mode) == "Normal") {
      EXPECT_EQ(after, before);
      w.anim->SetBool("Close", true);  // transitions still happen while paused
      w.world.Frames(1);
      EXPECT_TRUE(w.anim->IsInState(0, "PopupClose"));
    } else {
      EXPECT_NEAR(after - before, 0.2f, 1e-3);  // 6 frames of 1/60 s over 0.5 s
    }
    Time::SetTimeScale(1);
  }
}

TEST(Animator, ReactivationRestartsStatesAndParameters) {
  PopupWorld w;
  w.world.Frames(40);
  w.anim->SetBool("Close", true);
  w.anim->SetBool("Sticky", false);
  w.world.Frames(1);
  // Off and on again with no frame between: the checks below see what the reactivation itself has
  // reset. Both flags were changed from their defaults, so a reset in either direction is noticed.
  w.popup->SetActive(false);
  w.popup->SetActive(true);
  EXPECT_TRUE(w.anim->IsInState(0, "PopupOpen"));
  EXPECT_EQ(w.anim->GetNormalizedTime(0), 0);
  EXPECT_FALSE(w.anim->GetBool("Close"));
  EXPECT_TRUE(w.anim->GetBool("Sticky"));
  EXPECT_NEAR(w.PanelPosition().y, -1000, 1e-3);  // the first pose shows at once
}

TEST(Animator, UnknownParametersAreWarnedAboutOnce) {
  PopupWorld w;
  log::Capture capture;
  w.anim->SetBool("Nope", true);
  w.anim->SetBool("Nope", true);
  w.anim->SetTrigger("Close");  // a bool, not a trigger
  EXPECT_TRUE(capture.Contains("no bool parameter \"Nope\""));
  // The first and last occurrence coincide, so the name was logged once although it was set twice.
  // This relies on the warning naming the parameter a single time.
  EXPECT_EQ(capture.text.find("Nope"), capture.text.rfind("Nope"));
  EXPECT_TRUE(capture.Contains("no trigger \"Close\""));
  EXPECT_FALSE(w.anim->GetBool("Close"));
}

// Each case supplies the inner part of one Animator component, which is wrapped into a complete
// scene. The load must fail, and its message must contain the given fragment, so rewording an
// error in the loader can break a case here.
TEST(Animator, BadDefinitionsRefuseTheFile) {
  struct Case {
    const char* what;
    const char* animator;
    const char* message;
  } cases[] = {
      {"transition to a missing state",
       R"("layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]}])",
       "state \"B\" does not exist"},
      {"unknown parameter",
       R"("layers": [{"states": [{"name": "A"}], "transitions": [{"from": "any", "to": "A", "conditions": [{"parameter": "P"}]}]}])",
       "parameter \"P\" does not exist"},
      {"transition that can never fire", R"("layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]}])",
       "needs a condition or an exit time"},
      {"duplicate state", R"("layers": [{"states": [{"name": "A"}, {"name": "A"}]}])", "declared twice"},
      {"missing default state", R"("layers": [{"defaultState": "Z", "states": [{"name": "A"}]}])", "default state \"Z\""},
      {"zero duration", R"("layers": [{"states": [{"name": "A", "duration": 0}]}])", "duration must be positive"},
      {"position key with one number",
       R"("layers": [{"states": [{"name": "A", "tracks": [{"property": "anchoredPosition", "keys": [{"time": 0, "value": 3}]}]}]}])",
       "expected [x, y]"},
      {"keys out of order",
       R"("layers": [{"states": [{"name": "A", "tracks": [{"property": "alpha", "keys": [{"time": 1, "value": 0}, {"time": 0, "value": 1}]}]}]}])",
       "out of time order"},
      {"unknown property",
       R"("layers": [{"states": [{"name": "A", "tracks": [{"property": "rotation", "keys": [{"time": 0, "value": 0}]}]}]}])",
       "unknown value \"rotation\""},
      {"trigger tested for false",
       R"("parameters": [{"name": "T", "type": "Trigger"}], "layers": [{"states": [{"name": "A"}], "transitions": [{"from": "any", "to": "A", "conditions": [{"parameter": "T", "equals": false}]}]}])",
       "can only be tested for being set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld world({{"s", std::string(R"({"objects": [{"name": "O", "components": [{"type": "Animator", )") + c.animator + "}]}]}"}});
    Status s = world.engine->scenes().LoadSceneNow(0);
    // This stops the whole test at the first definition that loads, since there would be no error
    // message to compare; the cases after it do not run.
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
  }
}

}  // namespace
