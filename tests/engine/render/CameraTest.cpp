/*
 * Pins down how a camera maps between world, screen and viewport, which camera counts as the main
 * one, and how scripted input uses it. Screen points are in pixels with y growing downwards from
 * the top left, while viewport points run from 0 to 1 with y growing upwards. Each test builds its
 * own engine, so cameras do not carry over from one test to the next.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/render/Camera.h"

using namespace engine;
using engine::testing::TestEngine;

namespace {

struct ScreenCase {
  int width, height;
};

void ExpectNear(Vector3 a, Vector3 b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class CameraConversions : public ::testing::TestWithParam<ScreenCase> {};

// orthographicSize is half the height of the view, and the half width is size times aspect. At
// 1280 by 720 and size 5 the view reaches 5 up and about 8.89 sideways from the camera.
TEST_P(CameraConversions, MapTheViewEdgesAndRoundTrip) {
  const ScreenCase sc = GetParam();
  TestEngine t(sc.width, sc.height);
  // Placed away from the origin, so a conversion that left out the camera's position would fail.
  Camera* cam = t.Add<Camera>("Main Camera", {13.5f, -4.25f});
  const float w = float(sc.width), h = float(sc.height);
  for (float size : {1.0f, 5.0f, 12.5f}) {
    SCOPED_TRACE("size " + std::to_string(size));
    cam->orthographicSize = size;
    const float aspect = w / h;
    EXPECT_FLOAT_EQ(cam->aspect(), aspect);
    const Vector3 c = cam->transform().position();

    // The view's centre, top edge and right edge land where they must.
    ExpectNear(cam->WorldToScreenPoint(c), {w / 2, h / 2, 0}, 1e-3f);
    ExpectNear(cam->WorldToScreenPoint({c.x, c.y + size, 0}), {w / 2, 0, 0}, 1e-3f);
    ExpectNear(cam->WorldToScreenPoint({c.x + size * aspect, c.y - size, 0}), {w, h, 0}, 1e-2f);
    ExpectNear(cam->WorldToViewportPoint({c.x - size * aspect, c.y - size, 0}), {0, 0, 0}, 1e-5f);
    // The viewport's top left is (0, 1) but the screen's is (0, 0), so y must flip. The next line
    // checks the opposite corner.
    ExpectNear(cam->ViewportToScreenPoint({0, 1, 0}), {0, 0, 0}, 1e-5f);
    ExpectNear(cam->ScreenToViewportPoint({w, h, 0}), {1, 0, 0}, 1e-5f);

    // Round trips over points inside and outside the view; depth passes through.
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{-30.5f, 7.25f, 2}, Vector3{c.x + 0.1f, c.y - 0.3f, -10}}) {
      ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p)), p, 1e-3f);
      ExpectNear(cam->ViewportToWorldPoint(cam->WorldToViewportPoint(p)), p, 1e-3f);
      Vector3 s = cam->WorldToScreenPoint(p);
      ExpectNear(cam->ViewportToScreenPoint(cam->ScreenToViewportPoint(s)), s, 1e-2f);
      ExpectNear(cam->ViewportToScreenPoint(cam->WorldToViewportPoint(p)), s, 1e-2f);
    }
  }
}

// Wide, tall and odd sizes, so swapping width and height or rounding a half pixel would show up.
INSTANTIATE_TEST_SUITE_P(Screens, CameraConversions,
                         ::testing::Values(ScreenCase{1280, 720}, ScreenCase{1920, 1080}, ScreenCase{1024, 768},
                                           ScreenCase{720, 1280}, ScreenCase{2560, 1080}, ScreenCase{333, 517}));

// Walks through the order of choice: no camera gives null, a tagged camera wins although it was
// created last, and an inactive object or a disabled component drops out of the running.
TEST(Camera, MainPrefersTheTaggedCameraThenTheFirstEnabled) {
  TestEngine t;
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = t.Add<Camera>("First");
  Camera* second = t.Add<Camera>("Second");
  Camera* tagged = t.Add<Camera>("Tagged");
  EXPECT_EQ(Camera::main(), first);
  tagged->gameObject().tag = "MainCamera";
  EXPECT_EQ(Camera::main(), tagged);
  tagged->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  // Re-enabling keeps creation order, not enable order.
  first->SetEnabled(true);
  EXPECT_EQ(Camera::main(), first);
}

TEST(Camera, ScriptedWorldInputGoesThroughTheMainCamera) {
  TestEngine t(800, 600);
  Camera* cam = t.Add<Camera>("Main Camera", {2, 3});
  cam->gameObject().tag = "MainCamera";
  cam->orthographicSize = 10;
  // Held by reference and called again after the camera moves, so the answer must be worked out on
  // each call.
  auto& hook = t.engine->input().worldToScreen;
  ASSERT_TRUE(hook);
  // With 600 pixels for 20 world units, one unit is 30 pixels. The point is 2 units right of the
  // camera, so x is 400 + 60 = 460; once the camera stands on the point, x is the screen centre,
  // 400.
  Vector2 s = hook({4, 3});
  Vector3 expected = cam->WorldToScreenPoint({4, 3, 0});
  EXPECT_FLOAT_EQ(s.x, expected.x);
  EXPECT_FLOAT_EQ(s.y, expected.y);
  // The camera moved: the hook follows it.
  cam->transform().localPosition = {4, 3, 0};
  EXPECT_FLOAT_EQ(hook({4, 3}).x, 400);
}

TEST(Camera, RefusesANonPositiveSize) {
  TestEngine t;
  Camera* cam = t.Add<Camera>("Cam");
  // Zero would give a view with no height. Assigning the field does not check it; Validate does.
  cam->orthographicSize = 0;
  EXPECT_FALSE(cam->Validate());
  cam->orthographicSize = 0.5f;
  EXPECT_TRUE(cam->Validate());
}

}  // namespace
