// At every landscape window shape, no button of the drawing screen lies over a level's chest.
#include <gtest/gtest.h>

#include "LevelWorld.h"
#include "WindowShapes.h"
#include "engine/app/Display.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

using leveltest::kFirstLevelBuildIndex;
using leveltest::kShapes;
using leveltest::Shape;

TEST(ChestInView, NoDrawingScreenButtonCoversTheChestAtAnyShape) {
  for (Shape s : kShapes) {
    app::CurrentDisplay().width = s.width;
    app::CurrentDisplay().height = s.height;
    leveltest::DataDir data;
    leveltest::LevelWorld world(data.path);
    int levels = world.engine->scenes().sceneCountInBuildSettings(), checked = 0;
    for (int index = kFirstLevelBuildIndex; index < levels; ++index) {
      ASSERT_TRUE(world.engine->scenes().LoadSceneNow(index).ok());
      if (world.engine->activeScene().name().rfind("level_", 0) != 0) break;  // the levels come first
      ASSERT_TRUE(world.FramesUntil([&] { return world.level() && world.level()->setUpDone; }));
      SCOPED_TRACE(::testing::Message() << world.engine->activeScene().name() << " at " << s.width << "x" << s.height);
      ++checked;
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
    }
    EXPECT_GE(checked, 9) << "every level of the build list was looked at";
  }
  app::CurrentDisplay().width = 1280;
  app::CurrentDisplay().height = 720;
}

}  // namespace
