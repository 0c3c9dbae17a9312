/*
 * Checks what guides the player's eye during a run: the camera that fits its view to the window
 * and leads ahead of the rider, the level's bounds, the slow-motion zone and the arrow to the
 * chest. Most tests build a small level by hand, run frames and read positions, the time scale or
 * a picture's state. The level steers these parts through shared state: the CameraFollow switch on
 * the LevelManager starts the following, and LevelState decides whether the bounds and the arrow
 * still act. Time scale and display size are global, so pausing and window shapes are tested
 * against them.
 */
#include <gtest/gtest.h>


#include "LevelWorld.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/app/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/LevelUI.h"
#include "game/level/CameraFollow.h"
#include "game/level/SlowMo.h"
#include "game/level/TargetArrow.h"

using namespace engine;
using leveltest::LevelWorld;

namespace {

TEST(CameraFit, NarrowScreensGrowTheViewToKeepTheReferenceWidth) {
  struct Case {
    float width, height, expected;
  };
  // The half height is 5 at 16:9, which shows 5 * 16 / 9 = 8.89 units to each side. A 4:3 screen
  // keeps that width by growing the half height to 8.89 * 3 / 4 = 6.67, while the wider 2560x1080
  // keeps 5 and simply shows more at the sides.
  for (Case c : {Case{1024, 768, 5 * 1920.0f / 1080 * 3 / 4}, Case{1920, 1080, 5}, Case{1280, 720, 5},
                 Case{2560, 1080, 5}, Case{1080, 1920, 5 * 1920.0f / 1080 * 1920 / 1080}})
    EXPECT_NEAR(CameraFollow::FittedHalfHeight(5, c.width, c.height), c.expected, 1e-4f) << c.width << "x" << c.height;
  EXPECT_NEAR(CameraFollow::FittedHalfHeight(5, 1024, 768) * 1024 / 768, 5 * 1920.0f / 1080, 1e-4f)
      << "a 4:3 screen shows the same width as 16:9";
}

TEST(AreaBounds, EdgesAreInsideAndACompletedLevelPassesEverything) {
  leveltest::DataDir data;
  LevelWorld world(data.path);
  world.NewScene();
  world.MakeLevel({-10, -5}, {30, 20});
  auto* bounds = Engine::Get().FindWithTag("LevelManager")->GetComponent<AreaBounds>();
  struct Case {
    Vector2 p;
    bool inside;
  };
  // The limits themselves count as inside, and one coordinate out of range is enough to be
  // outside, as with y = -5.01 against a lower edge of -5.
  for (Case c : {Case{{30, 20}, true}, Case{{-10, -5}, true}, Case{{0, 0}, true}, Case{{31, 0}, false},
                 Case{{0, -5.01f}, false}, Case{{-11, 21}, false}})
    EXPECT_EQ(bounds->CheckIfInBounds(c.p), c.inside) << c.p.x << "," << c.p.y;
  // Once the level is completed the bounds stop limiting anything, even a point far outside both
  // ranges.
  world.hub()->LevelState = "completed";
  EXPECT_TRUE(bounds->CheckIfInBounds({1000, -1000}));
}

class Follow : public ::testing::Test {
 protected:
  void SetUp() override {
    world.NewScene();
    lm = world.MakeLevel({-50, -50}, {50, 50});
    head = world.Object("pHead", {0, 0}, nullptr);
    GameObject* camObject = world.Object("Main Camera", {0, 0}, [&](GameObject& o) {
      o.AddComponent<Camera>()->orthographicSize = 5;
      follow = o.AddComponent<CameraFollow>();
      follow->target = head;
      follow->lookAheadFactorOriginal = 3;
    }, "MainCamera");
    camObject->transform.localPosition.z = -10;
    world.Frames();
  }
  leveltest::DataDir data;
  LevelWorld world{data.path};
  LevelManager* lm = nullptr;
  GameObject* head = nullptr;
  CameraFollow* follow = nullptr;
};

TEST_F(Follow, LeadsAheadOfAMovingRiderAndTheLeadShrinksWhenItStops) {
  world.Frames(10);
  EXPECT_EQ(follow->transform().position().x, 0) << "no following before Play";
  // This switch on the level starts the following; until then the camera stays put even with a
  // target set.
  lm->CameraFollow = true;
  for (int i = 0; i < 90; ++i) {
    head->transform.Translate({0.2f, 0});  // 12 units per second, above the threshold per frame
    world.Frames();
  }
  // Steady movement builds the lead up to the full look-ahead factor of 3 and no further.
  EXPECT_FLOAT_EQ(follow->m_LookAheadPos.x, 3);
  // The camera glides after its goal and so trails the full lead while the rider moves; the wide
  // tolerance allows for that lag.
  EXPECT_NEAR(follow->transform().position().x, head->transform.position().x + 3, 2.5f);
  EXPECT_GT(follow->transform().position().x, head->transform.position().x) << "the camera leads";

  world.GameSeconds(1);
  EXPECT_NEAR(follow->m_LookAheadPos.x, 2.5f, 0.02f) << "0.5 units per second back towards the rider";
  // The remaining lead of 2.5 needs 2.5 / 0.5 = 5 s to vanish; the other 5 s let the camera settle
  // on the rider.
  world.GameSeconds(10);
  EXPECT_NEAR(follow->transform().position().x, head->transform.position().x, 0.05f);
  EXPECT_NEAR(follow->transform().position().z, 1, 1e-4f) << "the look-ahead goal sits one unit in front of the rider";
}

TEST_F(Follow, TheCameraStopsOnceItIsOutsideTheLevel) {
  lm->CameraFollow = true;
  // The level ends at x = 50. The rider stands well inside it, so a camera that still followed
  // would move back from 60.
  follow->transform().SetPosition({60, 0, -10});
  head->transform.SetPosition({0, 0, 0});
  world.Frames(30);
  EXPECT_EQ(follow->transform().position().x, 60);
}

TEST(SlowMo, TheHeadSlowsTimeOnItsFirstPassAndLeavingRestoresIt) {
  leveltest::DataDir data;
  LevelWorld world(data.path);
  world.NewScene();
  world.MakeLevel();
  SlowMo* zone = nullptr;
  world.Object("SlowMoZone", {0, 0}, [&](GameObject& o) {
    auto* box = o.AddComponent<BoxCollider2D>();
    box->SetSize({4, 4});
    box->SetTrigger(true);
    zone = o.AddComponent<SlowMo>();
    zone->SlowMoTimeScale = 0.5f;
  });
  GameObject* head = world.Body("pHead", {-4, 0}, "Player", layers::kPlayer, {6, 0});
  ASSERT_TRUE(world.FramesUntil([&] { return zone->Entered; }, 120));
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);

  LevelUI& ui = *world.hub()->_lui;
  // Resume must bring back the scale in force before the pause. Setting it to 1 would cancel the
  // zone while the head is still inside.
  ui.Pause();
  EXPECT_EQ(Time::timeScale(), 0);
  ui.Resume();
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f) << "resuming keeps the zone's time scale";

  // The zone ends at x = 2, so at 3 the head has left it. At half speed this takes more frames,
  // hence the higher limit.
  ASSERT_TRUE(world.FramesUntil([&] { return head->transform.position().x > 3; }, 600));
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);

  head->GetComponent<Rigidbody2D>()->SetVelocity({-6, 0});  // back through the zone
  ASSERT_TRUE(world.FramesUntil([&] { return head->transform.position().x < -3; }, 600));
  EXPECT_FLOAT_EQ(Time::timeScale(), 1) << "one slow pass per level load";
}

TEST(TargetArrow, PointsAtAnOffScreenChestFromTheScreenEdge) {
  leveltest::DataDir data;
  LevelWorld world(data.path);
  world.NewScene();
  world.MakeLevel();
  GameObject* finish = world.Object("Finish", {0, 0}, nullptr, "Finish");
  GameObject* chest = world.Object("ChestClosed", {0, 0}, nullptr, "Untagged", 0, finish);
  world.Object("Main Camera", {0, 0}, [](GameObject& o) { o.AddComponent<Camera>()->orthographicSize = 5; }, "MainCamera");
  SpriteRenderer* picture = nullptr;
  world.Object("Arrow", {0, 0}, [&](GameObject& o) {
    picture = o.AddComponent<SpriteRenderer>();
    o.AddComponent<TargetArrow>();
  });
  world.hub()->LevelState = "playing";
  world.Frames(2);
  EXPECT_FALSE(picture->enabled()) << "the chest is in view";

  // Only the closed chest moves, while its parent with the Finish tag stays in view, so the arrow
  // must follow the child's position.
  chest->transform.SetPosition({-200, -100, 0});
  world.Frames();
  EXPECT_TRUE(picture->enabled());
  Vector3 v = Camera::main()->WorldToViewportPoint(picture->transform().position());
  // The chest lies beyond both the left and the bottom edge, so both coordinates are held at the
  // margin of 5 percent of the view.
  EXPECT_NEAR(v.x, 0.05f, 1e-3f);
  EXPECT_NEAR(v.y, 0.05f, 1e-3f);
  // The picture points to -x unturned: turned by atan2 + 180 it points along the chest's direction.
  Vector2 pointing = Rotate({-1, 0}, picture->transform().rotation());
  Vector2 toChest = Vector2(-200, -100).Normalized();
  EXPECT_NEAR(pointing.x, toChest.x, 1e-3f);
  EXPECT_NEAR(pointing.y, toChest.y, 1e-3f);

  world.hub()->LevelState = "completed";
  // The chest is back in view, which would hide the arrow during a run, as the first check showed.
  chest->transform.SetPosition({0, 0, 0});
  world.Frames();
  EXPECT_TRUE(picture->enabled()) << "outside the run the arrow keeps its state";
}


// The window shapes the game is played at; a portrait window is drawn as a 4:3 view between bars
// by the renderer, so the camera only ever sees these shapes.
struct Shape {
  int width, height;
};
// The 16:9 shape comes first and last, so the test also shows that each refit starts from the
// original sizes and does not build on the previous one.
constexpr Shape kWindowShapes[] = {{1280, 720}, {1024, 768}, {1280, 800}, {2560, 1080}, {1280, 720}};

TEST(CameraFit, AResizedWindowRefitsTheViewAndTheSkyStillReachesTheEdges) {
  constexpr float kHalfHeight = 16;
  const Vector2 skySize{2 * kHalfHeight * 1920.0f / 1080, 2 * kHalfHeight};  // exactly a 16:9 view
  engine::app::CurrentDisplay().width = 1280;
  engine::app::CurrentDisplay().height = 720;
  {
    EngineOptions o;
    o.headless = true;
    Engine engine(o);
    GameObject* camObject = engine.CreateObject("Main Camera");
    // The camera stays inactive until its size, its follower and the sky are in place, so it
    // starts with the complete set.
    camObject->SetActive(false);
    camObject->tag = "MainCamera";
    auto* cam = camObject->AddComponent<Camera>();
    cam->orthographicSize = kHalfHeight;
    camObject->AddComponent<CameraFollow>();
    GameObject* sky = engine.CreateObject("Sky", camObject);
    sky->AddComponent<SpriteRenderer>()->size = skySize;
    camObject->SetActive(true);
    // One running camera through every shape in turn, as a player dragging the window's edge.
    for (Shape s : kWindowShapes) {
      SCOPED_TRACE(::testing::Message() << s.width << "x" << s.height);
      engine::app::CurrentDisplay().width = s.width;
      engine::app::CurrentDisplay().height = s.height;
      engine.RunFrame(1.0 / 60);
      CameraView view = cam->View();
      EXPECT_NEAR(cam->orthographicSize, CameraFollow::FittedHalfHeight(kHalfHeight, float(s.width), float(s.height)),
                  1e-4f);
      // A sky of exactly one 16:9 view is too low at 4:3 and too narrow at 2560x1080. Both need it
      // enlarged by 4/3: the half height grows from 16 to 21.33 in the first, and the half width
      // from 28.44 to 37.93 in the second.
      Vector2 scale = sky->transform.lossyScale();
      EXPECT_GE(skySize.x * scale.x / 2, view.halfWidth - 1e-3f) << "sky reaches the left and right edges";
      EXPECT_GE(skySize.y * scale.y / 2, view.halfHeight - 1e-3f) << "sky reaches the top and bottom edges";
      EXPECT_NEAR(scale.x, scale.y, 1e-5f) << "the sky keeps its proportions";
    }
    EXPECT_NEAR(sky->transform.lossyScale().x, 1, 1e-5f) << "back at 16:9 the sky is its own size again";
  }
  engine::app::CurrentDisplay().width = 1280;
  engine::app::CurrentDisplay().height = 720;
}

}  // namespace
