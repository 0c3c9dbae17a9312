// The credits' own scroll, fly-ins and link buttons, on a bare interface world.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Time.h"
#include "game/ui/CreditsScroll.h"
#include "game/ui/OpenLink.h"
#include "game/ui/UIFlyIn.h"
#include "tests/engine/ui/UiTestWorld.h"
#include "tests/game/GameTestSupport.h"

using namespace engine;
using engine::testkit::UiWorld;

namespace {

// A credits panel: "Credits" (CreditsScroll) / "ContentScroll" (drag and press handlers) / "Content"
// (1000 units high, pinned at its top).
struct CreditsWorld {
  // The content is anchored and pivoted at the top edge of its parent: it takes the parent's
  // width, is 1000 units high and starts with its top at 0.
  CreditsWorld() {
    GameObject* canvas = world.MakeCanvas("Settings");
    GameObject* panel = world.Box(canvas, "Credits", {0, 0}, {1920, 1080}, false);
    GameObject* area = world.Box(panel, "ContentScroll", {460, 140}, {1000, 800});
    area->AddComponent<CreditsDrag>();
    area->AddComponent<CreditsMouseDown>();
    GameObject* c = world.engine->CreateObject("Content", area);
    content = c->AddComponent<RectTransform>();
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 1000};
    scroll = panel->AddComponent<CreditsScroll>();
  }
  // How far the content's top edge stands above its parent's: 0 at the start, growing as the
  // credits roll up.
  float Top() const { return content->offsetMax().y; }
  // Runs `seconds` of game time at `fps` frames a second.
  void Run(float seconds, int fps) {
    // Adding a half rounds to the nearest frame. At 144 frames a second, 0.9 seconds are 129.6
    // frames and become 130, and 1.1 seconds become 158, together exactly two seconds.
    int frames = int(seconds * float(fps) + 0.5f);
    for (int i = 0; i < frames; ++i) world.engine->RunFrame(1.0 / fps);
  }
  UiWorld world;
  RectTransform* content = nullptr;
  CreditsScroll* scroll = nullptr;
};

// Both rates run for two seconds in a world of their own. The first second is the cooldown, which
// leaves one second of movement to compare.
TEST(CreditsScroll, StandsStillForTheCooldownThenMovesAtTheSameSpeedAtAnyFrameRate) {
  float moved[2];
  int i = 0;
  for (int fps : {30, 144}) {
    SCOPED_TRACE(fps);
    CreditsWorld credits;
    credits.Run(0.9f, fps);
    EXPECT_EQ(credits.Top(), 0) << "still within the first second";
    credits.Run(1.1f, fps);
    moved[i++] = credits.Top();
  }
  EXPECT_NEAR(moved[0], 60, 3) << "one second of scrolling at 60 units a second";
  EXPECT_NEAR(moved[0], moved[1], 1.5f) << "30 and 144 frames a second scroll alike";
}

TEST(CreditsScroll, StopsForGoodOnceTheWholeHeightHasScrolled) {
  CreditsWorld credits;
  credits.scroll->Speed = 600;
  // After the cooldown, three seconds at 600 units a second would be 1800 units, so the result of
  // 1000 shows the stop at the content's height.
  credits.Run(4, 60);
  EXPECT_FLOAT_EQ(credits.Top(), 1000);
}

// The panel is the hub's and is closed and shown again: each showing rolls the credits from the top,
// whether the last one ended with the credits scrolled away or closed them before they moved.
TEST(CreditsScroll, EveryShowingStartsFromTheTopAfterTheCooldown) {
  struct Case {
    const char* name;
    float speed, shownFor;  // units a second, seconds of the first showing
  };
  for (Case c : {Case{"scrolled away", 600, 4}, Case{"closed while standing still", 60, 0.5f}}) {
    SCOPED_TRACE(c.name);
    CreditsWorld credits;
    credits.scroll->Speed = c.speed;
    credits.Run(c.shownFor, 60);
    GameObject& panel = credits.scroll->gameObject();
    panel.SetActive(false);
    credits.Run(0.5f, 60);
    panel.SetActive(true);
    // No frame has run since the panel was shown, so the return to the top must happen on
    // activation itself.
    EXPECT_EQ(credits.Top(), 0) << "the next showing starts at the top";
    credits.Run(0.9f, 60);
    EXPECT_EQ(credits.Top(), 0) << "and stands still for the cooldown";
    // This reaches 1.4 seconds after the showing, 0.4 past the cooldown: about 24 units at speed
    // 60 and 240 at speed 600.
    credits.Run(0.5f, 60);
    EXPECT_GT(credits.Top(), 0) << "then scrolls";
  }
}

TEST(CreditsScroll, APressPausesAndTheScrollResumesACooldownAfterTheLastTouch) {
  CreditsWorld credits;
  credits.Run(1.5f, 60);
  float before = credits.Top();
  // The credits must already be moving, or standing still after the press would prove nothing.
  ASSERT_GT(before, 0);
  credits.world.Frame({UiWorld::Down(900, 500)});
  credits.world.Frame({UiWorld::Up(900, 500)});
  // 0.8 seconds stay inside the one-second cooldown that the touch starts anew; the next 0.5 go
  // past it.
  credits.Run(0.8f, 60);
  EXPECT_FLOAT_EQ(credits.Top(), before);
  credits.Run(0.5f, 60);
  EXPECT_GT(credits.Top(), before);
}

TEST(CreditsScroll, ADragMovesTheContentWithThePointerAndPauses) {
  CreditsWorld credits;
  credits.Run(1.2f, 60);
  credits.world.Frame({UiWorld::Down(900, 500)});
  credits.world.Frame({UiWorld::Move(900, 300)});  // 200 pixels up on a 1920 x 1080 screen
  float dragged = credits.Top();
  credits.world.Frame({UiWorld::Up(900, 300)});
  // The 0.2 seconds of scrolling before the drag have moved the content about 12 units already,
  // which the tolerance of 15 takes in.
  EXPECT_NEAR(dragged, 200, 15);
  credits.Run(0.5f, 60);
  EXPECT_FLOAT_EQ(credits.Top(), dragged) << "paused after the drag";
  credits.world.Frame({UiWorld::Down(900, 300)});
  credits.world.Frame({UiWorld::Move(900, 900)});  // far down: the content stops at its top
  EXPECT_EQ(credits.Top(), 0);
}

TEST(UIFlyIn, CoversItsFractionOfTheRemainingWayPerPhysicsStepAndStopsNearTheEnd) {
  UiWorld world;
  GameObject* canvas = world.MakeCanvas("Menu");
  GameObject* o = world.Box(canvas, "Shop", {0, 0}, {100, 100});
  // The object is inactive while the component is added and set up, so its first activation
  // already finds the start position and speed.
  o->SetActive(false);
  auto* fly = o->AddComponent<UIFlyIn>();
  fly->StartPos = {-500, 0};
  fly->EndPos = {0, 0};
  fly->Speed = 0.1f;
  o->SetActive(true);
  auto* rt = o->GetComponent<RectTransform>();
  EXPECT_EQ(rt->anchoredPosition, (Vector2{-500, 0}));
  // A frame as long as the fixed step gives one physics step. With a tenth of the way covered each
  // time, -500 becomes -450 and then -405.
  world.engine->RunFrame(Time::fixedDeltaTime());
  EXPECT_NEAR(rt->anchoredPosition.x, -450, 1e-3);
  world.engine->RunFrame(Time::fixedDeltaTime());
  EXPECT_NEAR(rt->anchoredPosition.x, -405, 1e-3);
  // About 81 steps bring 500 units down to 0.1, so 200 are plenty.
  for (int i = 0; i < 200; ++i) world.engine->RunFrame(Time::fixedDeltaTime());
  float settled = rt->anchoredPosition.x;
  EXPECT_GE(settled, -UIFlyIn::kArrivedDistance);
  // The last step starts from more than 0.1 away and leaves nine tenths of that, so the object
  // rests between 0.09 and 0.1 from the end. Further steps would bring it closer.
  EXPECT_LT(settled, -UIFlyIn::kArrivedDistance * 0.9f) << "no further once within 0.1";
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_EQ(rt->anchoredPosition, (Vector2{-500, 0})) << "shown again: it flies in again";
}

TEST(OpenLink, OpensTheAddressThroughTheOpenerAndNothingForAnEmptyOne) {
  gametest::TempFolder data;
  std::string mark = data.path + "/opened";
  std::string opener = data.path + "/opener.sh";
  // The script writes its first argument to the mark file, which is how the test sees the address.
  // It needs the execute permission set below to be run as a program.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > " << mark << "\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  std::ofstream(data.path + "/settings.json") << "{\"opener\": \"" << opener << "\"}";
  EngineOptions options;
  options.dataDir = data.path;
  Engine engine(options);
  GameObject* o = engine.CreateObject("Rate");
  auto* link = o->AddComponent<OpenLink>();
  // The empty address goes first, so the text found later must come from the second call.
  link->Open("");
  link->Open("https://example.invalid/pellavia");
  std::string opened;
  // The opener is a separate program and takes real time, so the test sleeps between frames and
  // gives up after about five seconds.
  for (int i = 0; i < 500 && opened.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    engine.RunFrame(1.0 / 60);
    std::ifstream in(mark);
    std::getline(in, opened);
  }
  EXPECT_EQ(opened, "https://example.invalid/pellavia") << "one call reached the opener, with the address";
}

}  // namespace
