// The drawing screen has no pan or zoom, so at every landscape window shape each level's starting view
// shows where the rider comes from (its head and both wheels), clear of the drawing screen's buttons.
#include <gtest/gtest.h>

#include <vector>

#include "EveryLevel.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/rider/Movement.h"

using namespace engine;

namespace {

using leveltest::Shape;

// World units: a wheel's radius (0.68), the farthest either wheel or the head (0.55) reaches from its
// centre.
constexpr float kPartReach = 0.7f;

struct Seen {
  const char* what;
  Vector3 at;
};

TEST(DrawingView, ShowsTheRiderClearOfTheButtonsAtAnyShape) {
  leveltest::AtEveryShapeInEveryLevel([](leveltest::LevelWorld& world, Shape s) {
    Movement* rider = GameManager::gm ? GameManager::gm->_m.get() : nullptr;
    ASSERT_NE(rider, nullptr);
    ASSERT_TRUE(rider->Head && rider->BackWheel && rider->FrontWheel);
    const std::vector<Seen> seen = {{"the rider's head", rider->Head->transform.position()},
                                    {"the back wheel", rider->BackWheel->transform.position()},
                                    {"the front wheel", rider->FrontWheel->transform.position()}};
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const float reach = kPartReach * float(s.height) / (2 * camera->orthographicSize);
    GameObject* screen = world.engine->Find("GameManager/DrawingCanvas");
    ASSERT_NE(screen, nullptr);
    std::vector<Button*> buttons = screen->GetComponentsInChildren<Button>();
    ASSERT_FALSE(buttons.empty());
    for (const Seen& part : seen) {
      Vector3 p = camera->WorldToScreenPoint(part.at);
      EXPECT_TRUE(p.x >= reach && p.x <= s.width - reach && p.y >= reach && p.y <= s.height - reach)
          << part.what << " at (" << part.at.x << ", " << part.at.y << ") is drawn at (" << p.x << ", " << p.y
          << "), outside the window";
      for (Button* b : buttons) {
        auto* rt = b->gameObject().GetComponent<RectTransform>();
        if (rt && b->gameObject().activeInHierarchy() && rt->screenRect().Contains({p.x, p.y}))
          ADD_FAILURE() << b->gameObject().name << " covers " << part.what;
      }
    }
  });
}

}  // namespace
