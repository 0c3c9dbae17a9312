#pragma once
// Every level of the build list at every landscape window shape, each loaded until it is set up:
// the drawing screen as the player first sees it.
#include <gtest/gtest.h>

#include "LevelWorld.h"
#include "WindowShapes.h"
#include "engine/app/Display.h"

namespace leveltest {

// Calls `check(world, shape)` for each level scene in turn, under a trace naming the level and the
// shape, and expects every level (at least 9) to have been looked at.
template <class Check>
void AtEveryShapeInEveryLevel(Check check) {
  for (Shape s : kShapes) {
    engine::app::CurrentDisplay().width = s.width;
    engine::app::CurrentDisplay().height = s.height;
    DataDir data;
    LevelWorld world(data.path);
    int levels = world.engine->scenes().sceneCountInBuildSettings(), checked = 0;
    for (int index = kFirstLevelBuildIndex; index < levels; ++index) {
      ASSERT_TRUE(world.engine->scenes().LoadSceneNow(index).ok());
      if (world.engine->activeScene().name().rfind("level_", 0) != 0) break;  // the levels come first
      ASSERT_TRUE(world.FramesUntil([&] { return world.level() && world.level()->setUpDone; }));
      SCOPED_TRACE(::testing::Message() << world.engine->activeScene().name() << " at " << s.width << "x" << s.height);
      ++checked;
      check(world, s);
    }
    EXPECT_GE(checked, 9) << "every level of the build list was looked at";
  }
  engine::app::CurrentDisplay().width = 1280;
  engine::app::CurrentDisplay().height = 720;
}

}  // namespace leveltest
