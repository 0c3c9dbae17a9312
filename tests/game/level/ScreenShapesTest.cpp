// Every level's sky reaches the screen's edges at every landscape shape, from 4:3 to 21:9.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "game/level/CameraFollow.h"

namespace {

struct Shape {
  float width, height;
};

TEST(ScreenShapes, SkyCoversTheViewOfEveryLevel) {
  const Shape shapes[] = {{1024, 768}, {1280, 800}, {1280, 720}, {2560, 1080}};
  // The loop has no upper bound and ends at the first number without a file. With level_1 to
  // level_8 present, n = 9 opens nothing and 9 > 8 passes; a gap at 5 would stop it there and
  // fail.
  for (int n = 1;; ++n) {
    std::ifstream in(std::string(PELLAVIA_SOURCE_CONTENT_DIR) + "/scenes/level_" + std::to_string(n) + ".json");
    if (!in) {
      EXPECT_GT(n, 8) << "the levels are level_1.json onwards";
      break;
    }
    SCOPED_TRACE("level " + std::to_string(n));
    nlohmann::json scene = nlohmann::json::parse(in);
    const nlohmann::json* camera = nullptr;
    for (const auto& o : scene["objects"])
      if (o.value("name", "") == "Main Camera") camera = &o;
    ASSERT_NE(camera, nullptr);
    float size = 5;
    for (const auto& c : (*camera)["components"])
      if (c["type"] == "Camera") size = c.value("orthographicSize", 5.0f);
    // Zero until found, so a camera without a Sky sprite fails both checks below instead of being
    // skipped.
    float skyWidth = 0, skyHeight = 0;
    for (const auto& child : camera->value("children", nlohmann::json::array()))
      if (child.value("name", "") == "Sky")
        for (const auto& c : child["components"])
          if (c["type"] == "SpriteRenderer") {
            skyWidth = c["size"][0];
            skyHeight = c["size"][1];
          }
    for (const Shape& s : shapes) {
      float half = CameraFollow::FittedHalfHeight(size, s.width, s.height);
      EXPECT_GE(skyHeight, 2 * half) << s.width << "x" << s.height;
      // Width follows from the height by the screen's aspect: at 2560x1080 a half height of 5
      // needs a sky 10 high and about 23.7 wide.
      EXPECT_GE(skyWidth, 2 * half * s.width / s.height) << s.width << "x" << s.height;
    }
  }
}

}  // namespace
