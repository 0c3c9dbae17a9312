// At every landscape window shape, no button of the drawing screen lies over a level's chest, nor a
// button of the gameplay screen while the camera follows the rider to it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "EveryLevel.h"
#include "LevelWorld.h"
#include "tests/game/core/GameWorld.h"
#include "WindowShapes.h"
#include "engine/app/Display.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/core/LevelUI.h"

using namespace engine;

namespace {

using leveltest::kFirstLevelBuildIndex;
using leveltest::kShapes;
using leveltest::Shape;

TEST(ChestInView, NoDrawingScreenButtonCoversTheChestAtAnyShape) {
  leveltest::AtEveryShapeInEveryLevel([](leveltest::LevelWorld& world, Shape) {
    GameObject* chest = world.engine->FindWithTag("Finish");
    if (!chest) chest = world.engine->Find("Finish");
    ASSERT_NE(chest, nullptr);
    Vector3 p = Camera::main()->WorldToScreenPoint(chest->transform.position());
    GameObject* screen = world.engine->Find("GameManager/DrawingCanvas");
    ASSERT_NE(screen, nullptr);
    std::vector<Button*> buttons = screen->GetComponentsInChildren<Button>();
    ASSERT_FALSE(buttons.empty());
    for (Button* b : buttons) {
      auto* rt = b->gameObject().GetComponent<RectTransform>();
      if (!rt) continue;
      EXPECT_FALSE(rt->screenRect().Contains({p.x, p.y})) << b->gameObject().name << " covers the chest";
    }
  });
}

// Every level played with its reference solution, as the level checker plays it: each frame from Play
// to the chest, the chest (when on screen) lies under no gameplay button.
TEST(ChestInView, NoGameplayButtonCoversTheChestOnTheRideToIt) {
  for (Shape s : kShapes) {
    app::CurrentDisplay().width = s.width;
    app::CurrentDisplay().height = s.height;
    for (int n = 1;; ++n) {
      std::ifstream in(std::string(PELLAVIA_SOURCE_CONTENT_DIR) + "/solutions/level_" + std::to_string(n) + ".json");
      if (!in) break;
      nlohmann::json solution = nlohmann::json::parse(in);
      SCOPED_TRACE(::testing::Message() << "level " << n << " at " << s.width << "x" << s.height);
      gametest::DataDir data;
      gametest::GameWorld world(data.path);
      gametest::NoDailyRewardDue();
      world.EnterLevel(kFirstLevelBuildIndex + n - 1);
      for (const auto& stroke : solution["strokes"]) {
        std::vector<Vector2> points;
        for (const auto& p : stroke) points.push_back({p[0].get<float>(), p[1].get<float>()});
        world.Stroke(points);
      }
      // Held weakly: a run that falls out restarts the level, and the chest goes with the old scene.
      Ref<GameObject> chest = world.engine->FindWithTag("Finish");
      ASSERT_TRUE(chest);
      // Play, then the solution's actions at their frames after Play.
      world.Feed([](Input& in) { in.PressAction("Continue"); });
      world.Frames();
      std::vector<Button*> buttons = world.hub()->GameplayCanvas->GetComponentsInChildren<Button>();
      ASSERT_FALSE(buttons.empty());
      world.Feed([](Input& in) { in.ReleaseAction("Continue"); });
      int covered = 0;
      for (int after = 1; after <= solution.value("frames", 900) && world.hub()->LevelState != "completed"; ++after) {
        for (const auto& e : solution.value("input", nlohmann::json::array()))
          if (e["after"] == after) {
            std::string action = e["action"], state = e["state"];
            world.Feed([=](Input& in) { state == "press" ? in.PressAction(action) : in.ReleaseAction(action); });
          }
        world.Frames();
        if (!chest) {
          ADD_FAILURE() << "the level restarted " << after << " frames after Play, before the chest was reached";
          break;
        }
        Vector3 p = Camera::main()->WorldToScreenPoint(chest->transform.position());
        for (Button* b : buttons) {
          auto* rt = b->gameObject().GetComponent<RectTransform>();
          if (rt && b->gameObject().activeInHierarchy() && rt->screenRect().Contains({p.x, p.y})) {
            if (covered++ == 0) ADD_FAILURE() << b->gameObject().Path() << " covers the chest " << after << " frames after Play";
          }
        }
      }
      EXPECT_EQ(world.hub()->LevelState, "completed") << "the reference solution reaches the chest";
      EXPECT_EQ(covered, 0) << "frames with a button over the chest";
    }
  }
  app::CurrentDisplay().width = 1280;
  app::CurrentDisplay().height = 720;
}

}  // namespace
