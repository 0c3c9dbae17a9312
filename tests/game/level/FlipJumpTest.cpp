// The flip jumps, ridden with each level's reference road: with each tilt of the table below the
// rider lands on both wheels, stays on the scooter, reaches the chest and scores the flip it was
// ridden for. In Spike Alley the rider leaves the lip about 338 frames after Play and lands about 176
// frames later; each press and release there lands too when moved 2 frames either way, and on roads
// drawn up to 0.2 units higher or lower. In Cannon Pass it leaves the kicker about 388 frames after
// Play and lands about 150 frames later; of the runs with a press or release of these moved up to
// 2 frames either way 98 of 100 land too, and with no input the reference road lands on both wheels.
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
constexpr int kCannonPass = 6;
// Frames after Play the run is given to reach the chest (in both levels it arrives about 830-850
// frames after Play).
constexpr int kRunFrames = 1000;

struct Press {
  int after;
  const char* action;
  bool down;
};

struct JumpCase {
  const char* name;
  int level;
  std::vector<Press> inputs;
  const char* trick;  // scored in the run
  const char* absent;  // not scored in the run
};

class FlipJump : public ::testing::TestWithParam<JumpCase> {};

TEST_P(FlipJump, LandsOnBothWheelsWithTheTrickItWasRiddenFor) {
  const JumpCase& c = GetParam();
  std::ifstream in(std::string(PELLAVIA_SOURCE_CONTENT_DIR) + "/solutions/level_" + std::to_string(c.level) + ".json");
  ASSERT_TRUE(in);
  nlohmann::json solution = nlohmann::json::parse(in);
  gametest::DataDir data;
  gametest::GameWorld world(data.path);
  gametest::NoDailyRewardDue();
  world.EnterLevel(leveltest::kFirstLevelBuildIndex + c.level - 1);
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
// A tilt held from `from` to `to`, then a 4-frame tap the other way that stops the spin.
std::vector<Press> HoldThenTap(const char* action, const char* tap, int from, int to) {
  std::vector<Press> out = Hold(action, from, to);
  for (const Press& p : Hold(tap, to, to + 4)) out.push_back(p);
  return out;
}
std::vector<Press> ForwardThenTap(int from, int to) { return HoldThenTap("TiltRight", "TiltLeft", from, to); }
std::vector<Press> BackThenTap(int from, int to) { return HoldThenTap("TiltLeft", "TiltRight", from, to); }

INSTANTIATE_TEST_SUITE_P(
    Level, FlipJump,
    ::testing::Values(
        JumpCase{"spike_alley_forward_from_take_off", kSpikeAlley, ForwardThenTap(338, 482), "Front flip", "Back flip"},
        JumpCase{"spike_alley_forward_a_third_of_a_second_later", kSpikeAlley, ForwardThenTap(358, 504), "Front flip", "Back flip"},
        JumpCase{"spike_alley_forward_without_the_tap", kSpikeAlley, Hold("TiltRight", 348, 468), "Front flip", "Back flip"},
        JumpCase{"spike_alley_back_for_a_second", kSpikeAlley, Hold("TiltLeft", 363, 423), "Back flip", "Front flip"},
        JumpCase{"cannon_pass_back_from_take_off", kCannonPass, BackThenTap(398, 528), "Back flip", "Front flip"},
        JumpCase{"cannon_pass_back_as_the_reference", kCannonPass, BackThenTap(410, 528), "Back flip", "Front flip"},
        JumpCase{"cannon_pass_back_held_longer", kCannonPass, BackThenTap(412, 558), "Back flip", "Front flip"},
        JumpCase{"cannon_pass_back_without_the_tap", kCannonPass, Hold("TiltLeft", 404, 474), "Back flip", "Front flip"},
        JumpCase{"cannon_pass_no_input", kCannonPass, {}, "Air time", "Back flip"}),
    [](const ::testing::TestParamInfo<JumpCase>& info) { return std::string(info.param.name); });

}  // namespace
