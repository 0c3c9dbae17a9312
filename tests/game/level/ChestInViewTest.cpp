// At every landscape window shape, no button of the drawing screen lies over a level's chest, and the
// pieces of the drawing and gameplay screens do not overlap.
#include <gtest/gtest.h>

#include "LevelWorld.h"
#include "engine/app/Display.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

struct Shape {
  int width, height;
};
// These are 4:3, 16:10, 16:9 and about 21:9, so the layouts are tried on both sides of the
// widescreen shape.
constexpr Shape kShapes[] = {{1024, 768}, {1280, 800}, {1280, 720}, {2560, 1080}};
// The scenes before this build index are not levels. The first test walks on from here while scene
// names start with "level_", and the second test loads just this one.
constexpr int kFirstLevelBuildIndex = 3;

TEST(ChestInView, NoDrawingScreenButtonCoversTheChestAtAnyShape) {
  for (Shape s : kShapes) {
    // The display size is global, so it is set before the world is built and the scenes load at
    // this shape.
    app::CurrentDisplay().width = s.width;
    app::CurrentDisplay().height = s.height;
    leveltest::DataDir data;
    leveltest::LevelWorld world(data.path);
    int levels = world.engine->scenes().sceneCountInBuildSettings(), checked = 0;
    for (int index = kFirstLevelBuildIndex; index < levels; ++index) {
      ASSERT_TRUE(world.engine->scenes().LoadSceneNow(index).ok());
      if (world.engine->activeScene().name().rfind("level_", 0) != 0) break;  // the levels come first
      // Loading a scene does not finish its set-up. Frames are run until the level reports it, and
      // the level pointer is tested first because it can still be null.
      ASSERT_TRUE(world.FramesUntil([&] { return world.level() && world.level()->setUpDone; }));
      SCOPED_TRACE(::testing::Message() << world.engine->activeScene().name() << " at " << s.width << "x" << s.height);
      ++checked;
      GameObject* chest = world.engine->FindWithTag("Finish");
      if (!chest) chest = world.engine->Find("Finish");
      ASSERT_NE(chest, nullptr);
      // Both the chest and the button rectangles are compared in screen coordinates. The test is
      // for the chest's position as a point, not for the whole extent of its picture.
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
    // The loop stops at the first scene that is not a level, so this floor keeps a changed build
    // list from passing with few or no levels looked at.
    EXPECT_GE(checked, 9) << "every level of the build list was looked at";
  }
  app::CurrentDisplay().width = 1280;
  app::CurrentDisplay().height = 720;
}

// The comparisons are strict, so pieces that only share an edge do not overlap: with a at x 0,
// width 100 and b at x 100, b.x < a.x + a.w is 100 < 100, which is false.
bool Overlap(const RectF& a, const RectF& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(ScreenPieces, TheDrawingAndGameplayScreensDoNotOverlapAtAnyShape) {
  for (Shape s : kShapes) {
    app::CurrentDisplay().width = s.width;
    app::CurrentDisplay().height = s.height;
    leveltest::DataDir data;
    leveltest::LevelWorld world(data.path);
    ASSERT_TRUE(world.engine->scenes().LoadSceneNow(kFirstLevelBuildIndex).ok());
    ASSERT_TRUE(world.FramesUntil([&] { return world.level() && world.level()->setUpDone; }));
    for (const char* path : {"GameManager/DrawingCanvas", "GameManager/GameplayCanvas"}) {
      SCOPED_TRACE(::testing::Message() << path << " at " << s.width << "x" << s.height);
      GameObject* screen = world.engine->Find(path);
      ASSERT_NE(screen, nullptr);
      screen->SetActive(true);
      std::vector<std::pair<std::string, RectF>> pieces;
      for (size_t i = 0; i < screen->childCount(); ++i) {
        GameObject* piece = screen->GetChild(i);
        auto* rt = piece->GetComponent<RectTransform>();
        if (piece->activeSelf() && rt) pieces.push_back({piece->name, rt->screenRect()});
      }
      // With fewer than two pieces the pair loop below would compare nothing and pass.
      ASSERT_GE(pieces.size(), 3u);
      for (size_t i = 0; i < pieces.size(); ++i) {
        const RectF& r = pieces[i].second;
        // Starting at i + 1 compares each pair once and no piece with itself; 4 pieces give 6
        // pairs.
        for (size_t j = i + 1; j < pieces.size(); ++j)
          EXPECT_FALSE(Overlap(r, pieces[j].second)) << pieces[i].first << " overlaps " << pieces[j].first;
      }
    }
  }
  app::CurrentDisplay().width = 1280;
  app::CurrentDisplay().height = 720;
}


}  // namespace
