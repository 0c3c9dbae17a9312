// Spike Alley's drop-in jump, ridden with the reference road: with each tilt of the table below the
// rider lands on both wheels, stays on the scooter, reaches the chest and scores the flip it was
// ridden for. The rider leaves the lip about 338 frames after Play and lands about 176 frames later;
// each press and release here lands too when moved 2 frames either way, and on roads drawn up to
// 0.2 units higher or lower.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "WindowShapes.h"
#include "tests/game/core/GameWorld.h"
#include "game/rider/Movement.h"
#include "game/rider/WheelBreak.h"

using namespace engine;

namespace {

constexpr int kSpikeAlley = 5;
// Frames after Play the run is given to reach the chest (it arrives about 850 frames after Play).
constexpr int kRunFrames = 1000;

struct Press {
  int after;
  const char* action;
  bool down;
};

struct JumpCase {
  const char* name;
  std::vector<Press> inputs;
  const char* trick;  // scored in the run
  const char* absent;  // not scored in the run
};

class SpikeAlleyJump : public ::testing::TestWithParam<JumpCase> {};

TEST_P(SpikeAlleyJump, LandsOnBothWheelsWithTheTrickItWasRiddenFor) {
  const JumpCase& c = GetParam();
  std::ifstream in(std::string(PELLAVIA_SOURCE_CONTENT_DIR) + "/solutions/level_" + std::to_string(kSpikeAlley) + ".json");
  ASSERT_TRUE(in);
  nlohmann::json solution = nlohmann::json::parse(in);
  gametest::DataDir data;
  gametest::GameWorld world(data.path);
  gametest::NoDailyRewardDue();
  world.EnterLevel(leveltest::kFirstLevelBuildIndex + kSpikeAlley - 1);
  for (const auto& stroke : solution["strokes"]) {
    std::vector<Vector2> points;
    for (const auto& p : stroke) points.push_back({p[0].get<float>(), p[1].get<float>()});
    world.Stroke(points);
  }
  world.Feed([](Input& i) { i.PressAction("Continue"); });
  world.Frames();
  world.Feed([](Input& i) { i.ReleaseAction("Continue"); });
  Movement* m = world.hub()->_m.get();
  ASSERT_NE(m, nullptr);
  for (int after = 1; after <= kRunFrames; ++after) {
    for (const Press& p : c.inputs)
      if (p.after == after) {
        std::string action = p.action;
        bool down = p.down;
        world.Feed([=](Input& i) { down ? i.PressAction(action) : i.ReleaseAction(action); });
      }
    world.Frames();
  }
  EXPECT_EQ(world.hub()->LevelState, "completed");
  EXPECT_FALSE(m->Dismounted);
  int broken = 0;
  for (auto* wheel : world.level()->ScooterObject->GetComponentsInChildren<WheelBreak>()) broken += wheel->Broke;
  EXPECT_EQ(broken, 0) << "wheels broken on the landing";
  EXPECT_EQ(m->TricksScored.count(c.trick), 1u) << c.trick << " not scored";
  EXPECT_EQ(m->TricksScored.count(c.absent), 0u) << c.absent << " scored";
}

std::vector<Press> Hold(const char* action, int from, int to) { return {{from, action, true}, {to, action, false}}; }
// A forward tilt held from `from` to `to`, then a 4-frame back tap that stops the spin.
std::vector<Press> ForwardThenTap(int from, int to) {
  std::vector<Press> out = Hold("TiltRight", from, to);
  for (const Press& p : Hold("TiltLeft", to, to + 4)) out.push_back(p);
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Level, SpikeAlleyJump,
    ::testing::Values(JumpCase{"forward_from_take_off", ForwardThenTap(338, 482), "Front flip", "Back flip"},
                      JumpCase{"forward_a_third_of_a_second_later", ForwardThenTap(358, 504), "Front flip", "Back flip"},
                      JumpCase{"forward_without_the_tap", Hold("TiltRight", 348, 468), "Front flip", "Back flip"},
                      JumpCase{"back_for_a_second", Hold("TiltLeft", 363, 423), "Back flip", "Front flip"}),
    [](const ::testing::TestParamInfo<JumpCase>& info) { return std::string(info.param.name); });

}  // namespace
