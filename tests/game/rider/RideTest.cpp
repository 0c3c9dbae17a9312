// The ride as a player meets it: scripted tilt inputs on small test layouts (a flat stretch, a
// kicker and a deep landing slope, a wall, lines started on the ground) and what comes of them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <tuple>

#include "RiderWorld.h"
#include "engine/core/Input.h"
#include "engine/core/Prefab.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "game/drawing/Drawing.h"
#include "engine/ui/Text.h"
#include "game/level/RetryPulse.h"
#include "game/progress/LevelsManager.h"
#include "game/rider/JointBreak.h"
#include "game/rider/WheelBreak.h"

using namespace engine;
using namespace ridertest;

namespace {

LevelSpec Flat() {
  LevelSpec s;
  s.boxes.push_back({500, -5, 1200, 10});  // top at y 0
  return s;
}

int BrokenJoints(RiderWorld& w) {
  int n = 0;
  for (const char* name : kParts)
    if (auto* jb = w.part(name)->GetComponent<JointBreak>()) n += jb->Broke;
  return n;
}

int BrokenWheels(RiderWorld& w) {
  int n = 0;
  for (auto* b : w.level()->ScooterObject->GetComponentsInChildren<WheelBreak>()) n += b->Broke;
  return n;
}

// Holds the scooter's heading near `target` degrees by tapping one tilt control, as a player
// feathering the button does: press while the heading, led by the spin, is short of the target.
void Feather(Movement& m, float target) {
  float led = m.Heading() + m.rb->angularVelocity() * 0.15f;
  if (target > 0) m.TiltingLeft = led < target;
  else m.TiltingRight = led > target;
}

struct Clocks {
  float wheelie = 0, stoppie = 0;
};
Clocks RideFeathered(RiderWorld& w, float target, int frames) {
  Movement& m = *w.rider();
  Clocks c;
  for (int f = 0; f < frames; ++f) {
    Feather(m, target);
    w.Frames();
    c.wheelie = std::max(c.wheelie, m.WheelieTime);
    c.stoppie = std::max(c.stoppie, m.StoppieTime);
  }
  m.TiltingLeft = m.TiltingRight = false;
  w.Frames(120);  // the raised wheel comes down: the trick is scored
  return c;
}

TEST(Ride, FeatheredBackTiltHoldsAWheelieAndScoresIt) {
  RiderWorld w(Flat());
  w.Play();
  w.Frames(60);
  Clocks c = RideFeathered(w, 20, 240);
  EXPECT_GT(c.wheelie, 2 * w.rider()->WheelieMin);
  EXPECT_GE(w.level()->Score, static_cast<int>(std::ceil(c.wheelie * 10)));
  EXPECT_FALSE(w.rider()->Dismounted);
  EXPECT_EQ(BrokenJoints(w), 0);
}

TEST(Ride, FeatheredForwardTiltAtSpeedHoldsAStoppieAndScoresIt) {
  RiderWorld w(Flat());
  w.Play();
  w.Frames(60);
  Clocks c = RideFeathered(w, -15, 150);
  EXPECT_GT(c.stoppie, w.rider()->StoppieMin);
  EXPECT_GE(w.level()->Score, static_cast<int>(std::ceil(c.stoppie * 10)));
  EXPECT_FALSE(w.rider()->Dismounted);
}

TEST(Ride, HeldBackTiltLiftsTheNose) {
  RiderWorld w(Flat());
  w.Play();
  w.Frames(60);
  w.rider()->TiltingLeft = true;
  float highest = 0;
  for (int f = 0; f < 30; ++f) {
    w.Frames();
    highest = std::max(highest, w.rider()->Heading());
  }
  EXPECT_GT(highest, 10);
  EXPECT_GT(w.rider()->WheelieTime, 0);
}

// The jump of the flip lesson in small: a start ledge, a bridge down to a flat run, a lip curving
// up to 38 degrees that the rider leaves at about 27 u/s, and, when a hill is asked for, a hill
// whose top is `hillTop`: 45 degrees down for 28.5, then turning to flat along a radius of 60.
constexpr float kLipEndX = 61.6f;
LevelSpec LipJump(std::optional<Vector2> hillTop = std::nullopt) {
  auto arc = [](std::vector<Vector2>& points, Vector2 centre, float radius, float fromDeg, float toDeg, int steps) {
    for (int k = 0; k <= steps; ++k) {
      float a = (fromDeg + (toDeg - fromDeg) * k / steps) * 0.0174533f;
      points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
  };
  LevelSpec l;
  l.spawn = {-5, 9};
  l.boxes.push_back({-9, 3, 18, 10});  // top at y 8
  l.strokes.push_back({{{0, 8}, {2.5f, 6.6f}, {38.5f, -5.9f}}, 0.4f});
  std::vector<Vector2> lip{{38, -6.4f}};
  arc(lip, {50, 12.4f}, 18.8f, -90, -52, 8);
  l.strokes.push_back({lip, 1.0f});
  if (hillTop) {
    Vector2 bend = *hillTop + Vector2{28.5f, -28.5f};
    std::vector<Vector2> hill{*hillTop, bend};
    arc(hill, bend + Vector2{42.43f, 42.43f}, 60, 225, 270, 9);
    hill.push_back(hill.back() + Vector2{150, 0});
    for (Vector2& q : hill) q.y -= 0.5f;  // the band's top side is the ground
    l.strokes.push_back({hill, 1.0f});
  }
  return l;
}

struct TakeOff {
  const char* name;
  bool tiltOnTheLip;        // the back tilt is already held while the lip curves up
  float spinFrom, spinTo;   // the scooter's spin as it leaves the lip, degrees per second
};
class HeldTiltInTheAir : public ::testing::TestWithParam<TakeOff> {};

// Held from take-off, the back tilt keeps the scooter turning between the cap (150 degrees a
// second) and 200 from 0.2 s on, whether the rider leaves the lip nose dropping or already turning
// nose up, so the back flip counts after the same 1.55-1.85 s of air.
TEST_P(HeldTiltInTheAir, SpinsSteadilyAndFlipsInAFixedTime) {
  const TakeOff& c = GetParam();
  RiderWorld w(LipJump());
  w.Play();
  Movement& m = *w.rider();
  int takeOff = -1;
  float takeOffSpin = 0, lowest = 1e9f, highest = -1e9f, flipAt = -1;
  for (int f = 0; f < 600 && flipAt < 0 && !m.Dismounted; ++f) {
    if (takeOff < 0 && m.AirTime > 0 && m.rb->position().x > kLipEndX - 1) {
      takeOff = f;
      takeOffSpin = m.rb->angularVelocity();
    }
    m.TiltingLeft = takeOff >= 0 || (c.tiltOnTheLip && m.rb->position().x > 52);
    w.Frames();
    if (takeOff < 0) continue;
    float t = (f + 1 - takeOff) / 60.0f;
    if (t >= 0.2f) {
      lowest = std::min(lowest, m.rb->angularVelocity());
      highest = std::max(highest, m.rb->angularVelocity());
    }
    if (m.BackFlipCount > 0) flipAt = t;
  }
  ASSERT_GE(takeOff, 0);
  EXPECT_GE(takeOffSpin, c.spinFrom);
  EXPECT_LE(takeOffSpin, c.spinTo);
  EXPECT_GE(lowest, 145);
  EXPECT_LE(highest, 200);
  EXPECT_GE(flipAt, 1.55f);
  EXPECT_LE(flipAt, 1.85f);
}
INSTANTIATE_TEST_SUITE_P(Ride, HeldTiltInTheAir,
                         ::testing::Values(TakeOff{"nose_dropping", false, -90, -30}, TakeOff{"nose_rising", true, 0, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FlipCase {
  const char* name;
  float direction;  // +1 back flip (nose up), -1 front flip
  float brakeAt;    // degrees turned when the player taps the other way to stop the spin
  // The landing hill's top. Leaving the lip 31 degrees nose up, a back flip counts with the nose
  // 30 degrees down, about the hill's slope, while a front flip counts with the nose straight up
  // and needs some 430 degrees in all: its hill lies deeper.
  Vector2 hillTop;
};
class Flips : public ::testing::TestWithParam<FlipCase> {};

// Off the lip the player holds the tilt, then taps the other way near the end of the turn so
// the scooter meets the hill wheels first.
TEST_P(Flips, LandedFromTheKickerJump) {
  const FlipCase& c = GetParam();
  RiderWorld w(LipJump(c.hillTop));
  w.Play();
  Movement& m = *w.rider();
  float turned = 0, last = 0;
  bool flying = false, landed = false;
  for (int f = 0; f < 500; ++f) {
    if (!flying && m.AirTime > 0.05f && m.rb->position().x > kLipEndX) {
      flying = true;
      last = m.Heading();
    }
    if (flying && !landed) {
      float d = std::remainder(m.Heading() - last, 360.0f);
      turned += d;
      last = m.Heading();
      float spin = m.rb->angularVelocity() * c.direction;
      bool turning = std::abs(turned) < c.brakeAt;
      bool braking = !turning && spin > 20;
      (c.direction > 0 ? m.TiltingLeft : m.TiltingRight) = turning;
      (c.direction > 0 ? m.TiltingRight : m.TiltingLeft) = braking;
      landed = m.AirTime == 0 && std::abs(turned) > 90;
    } else {
      m.TiltingLeft = m.TiltingRight = false;
    }
    w.Frames();
  }
  EXPECT_TRUE(landed);
  EXPECT_EQ(c.direction > 0 ? m.BackFlipCount : m.FrontFlipCount, 1);
  EXPECT_FALSE(m.Dismounted);
  EXPECT_EQ(BrokenJoints(w), 0);
  EXPECT_EQ(BrokenWheels(w), 0);
  EXPECT_GT(m.rb->velocity().x, 20);  // riding on along the bottom
  EXPECT_GE(w.level()->Score, 50);
}
INSTANTIATE_TEST_SUITE_P(Ride, Flips,
                         ::testing::Values(FlipCase{"back_flip", 1, 305, {82, -28.5f}}, FlipCase{"front_flip", -1, 425, {86, -50}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Ride, LevelLandingFromTwiceTheRidersHeightKeepsWheelsAndJoints) {
  LevelSpec s = Flat();
  s.spawn = {0, 13};  // the wheels 12 above the ground: the rider stands about 6 tall
  RiderWorld w(s);
  w.Play();
  w.Frames(240);
  EXPECT_FALSE(w.rider()->Dismounted);
  EXPECT_EQ(BrokenJoints(w), 0);
  EXPECT_EQ(BrokenWheels(w), 0);
  EXPECT_NEAR(w.level()->ScooterObject->transform.rotation(), 0, 5);
  EXPECT_GT(w.rider()->rb->velocity().x, 15);
}

TEST(Ride, WallAtFullSpeedBreaksTheRider) {
  LevelSpec s = Flat();
  s.boxes.push_back({40, 10, 4, 20});
  RiderWorld w(s);
  w.Play();
  w.Frames(180);
  EXPECT_TRUE(w.rider()->Dismounted);
  EXPECT_TRUE(w.part("pHead")->GetComponent<JointBreak>()->Broke);
}

TEST(Ride, LandingOnTheHeadBreaksTheRider) {
  LevelSpec s = Flat();
  s.spawn = {0, 12};
  RiderWorld w(s);
  w.Play();
  Movement& m = *w.rider();
  m.TiltingLeft = true;  // turn over in the fall and stop upside down
  for (int f = 0; f < 180; ++f) {
    if (std::abs(m.Heading()) > 150) m.TiltingLeft = false;
    w.Frames();
  }
  EXPECT_TRUE(m.Dismounted);
  EXPECT_GE(BrokenJoints(w), 3);
}

TEST(Ride, AStruckOffHeadTumblesToRestInsteadOfRollingOn) {
  RiderWorld w(Flat());
  w.Play();
  w.Frames(60);  // riding at full speed
  GameObject& head = *w.part("pHead");
  ASSERT_GT(w.rider()->rb->velocity().x, 15);
  head.GetComponent<JointBreak>()->Break = true;
  w.Frames();
  float struckAt = head.transform.position().x;
  w.Frames(180);
  auto* body = head.GetComponent<Rigidbody2D>();
  EXPECT_LT(std::abs(body->velocity().x), 1.0f);
  // A freely rolling disc went on at 15 u/s, 49 units in these three seconds.
  EXPECT_LT(head.transform.position().x - struckAt, 25.0f);
}

// A layout to draw on: ground from -14 to 6 with its top at 0, the rider at 0, a Drawing with
// strokes 0.4 wide.
LevelSpec GroundToDrawOn() {
  LevelSpec s;
  s.boxes.push_back({-4, -5, 20, 10});
  s.drawingWidth = 0.4f;
  return s;
}

struct RideOnto {
  float lowestHeading = 0, highestHeading = 0;
  float slowestFrontWheel = 1e9f;  // x speed
  float reached = 0;               // the scooter's x at the end
};
// Launches at `speed` and rides until the scooter passes x 30 (or three seconds go by).
RideOnto RideFromTheGround(RiderWorld& w, float speed) {
  Movement& m = *w.rider();
  m.BoostAmount = speed;
  w.Play();
  RideOnto r;
  for (int f = 0; f < 180 && m.rb->position().x < 30; ++f) {
    w.Frames();
    r.lowestHeading = std::min(r.lowestHeading, m.Heading());
    r.highestHeading = std::max(r.highestHeading, m.Heading());
    r.slowestFrontWheel = std::min(r.slowestFrontWheel, m.FrontWheelRb->velocity().x);
  }
  r.reached = m.rb->position().x;
  return r;
}

// Launch speed (u/s) x the height of the line's first point above the visible ground: on it, a
// quarter and half the line width above it.
class LineStart : public ::testing::TestWithParam<std::tuple<float, float>> {};

TEST_P(LineStart, RiddenOntoWithoutAFlip) {
  auto [speed, above] = GetParam();
  RiderWorld w(GroundToDrawOn());
  w.DrawLine({4, above}, {40, above});
  ASSERT_EQ(w.level()->LevelLines.size(), 1u);
  RideOnto r = RideFromTheGround(w, speed);
  EXPECT_FALSE(w.rider()->Dismounted);
  EXPECT_EQ(BrokenJoints(w), 0);
  EXPECT_EQ(BrokenWheels(w), 0);
  EXPECT_GT(r.lowestHeading, -20);
  EXPECT_LT(r.highestHeading, 20);
  EXPECT_GT(r.slowestFrontWheel, 0.5f * speed);
  EXPECT_GT(r.reached, 30);
}
INSTANTIATE_TEST_SUITE_P(Ride, LineStart,
                         ::testing::Combine(::testing::Values(20.0f, 30.0f, 35.0f, 45.0f),
                                            ::testing::Values(0.0f, 0.1f, 0.2f)),
                         [](const auto& info) {
                           return std::to_string(static_cast<int>(std::get<0>(info.param))) + "us_" +
                                  std::to_string(std::lround(std::get<1>(info.param) * 100)) + "above";
                         });

// A line started a width and a half above the ground is a real step: its end stays square and
// stops the front wheel.
TEST(Ride, LineStartedWellAboveTheGroundIsAStep) {
  RiderWorld w(GroundToDrawOn());
  w.DrawLine({4, 0.6f}, {40, 0.6f});
  ASSERT_EQ(w.level()->LevelLines.size(), 1u);
  const Drawing& d = *w.level()->Drawing;
  auto* collider = d.activeList.at(0)->GetComponent<PolygonCollider2D>();
  EXPECT_EQ(collider->GetPath(0), Drawing::Outline(w.level()->LevelLines[0].LinePositions, d.Width));
  RideOnto r = RideFromTheGround(w, 30);
  EXPECT_LT(r.slowestFrontWheel, 15);
}

struct TriggerCase {
  const char* prefab;
  float top;  // height of the trigger's top above the object's position
};
class TriggersUnderAWheel : public ::testing::TestWithParam<TriggerCase> {};

// Spikes, pickups, zones and the chest's trigger under a wheel are not ground: only solid
// ground counts.
TEST_P(TriggersUnderAWheel, AreNotGround) {
  LevelSpec s;
  s.spawn = {0, 20};  // nothing below the rider
  RiderWorld w(s);
  Movement& m = *w.rider();
  ASSERT_FALSE(m.WheelTouches(*m.BackWheel));
  auto prefab = Prefab::Load(GetParam().prefab);
  ASSERT_TRUE(prefab.ok()) << prefab.error();
  Vector2 wheel = m.BackWheel->transform.position();
  float below = 0.5f;  // within the ray's reach
  Instantiate(*prefab, {wheel.x, wheel.y - below - GetParam().top, 0});
  w.Frames(1);
  // In reach of a ray that looks at every layer, yet not seen by the ground ray.
  ASSERT_TRUE(Physics2D::Raycast(wheel, {0, -1}, m.GroundDetectLength, layers::kAll));
  EXPECT_FALSE(m.WheelTouches(*m.BackWheel));
}
INSTANTIATE_TEST_SUITE_P(Ride, TriggersUnderAWheel,
                         ::testing::Values(TriggerCase{"prefabs/Spikes.json", 0.42f},
                                           TriggerCase{"prefabs/MaterialPickup.json", 0.8f},
                                           TriggerCase{"prefabs/ColorPickup.json", 0.8f},
                                           TriggerCase{"prefabs/SlowMoZone.json", 4},
                                           TriggerCase{"prefabs/Finish.json", 2.2f}),
                         [](const auto& info) {
                           std::string n = info.param.prefab;
                           return n.substr(8, n.size() - 13);
                         });

TEST(Ride, SolidGroundUnderAWheelIsGround) {
  LevelSpec s;
  s.spawn = {0, 1};
  s.boxes.push_back({-2, -5, 4, 10});  // under the back wheel only
  RiderWorld w(s);
  Movement& m = *w.rider();
  EXPECT_TRUE(m.WheelTouches(*m.BackWheel));
  EXPECT_FALSE(m.WheelTouches(*m.FrontWheel));
}

// The Retry button pulses once the rider has lain still for a few seconds, never while it rides.
TEST(Ride, StuckRiderMakesRetryPulse) {
  LevelSpec s = Flat();
  s.boxes.push_back({40, 10, 4, 20});
  RiderWorld w(s);
  auto* pulse = w.hub()->GameplayCanvas->Find("Retry")->GetComponent<RetryPulse>();
  ASSERT_NE(pulse, nullptr);
  w.Play();
  bool early = false;
  for (int f = 0; f < 150; ++f) {  // the crash at the wall, then lying there for about a second
    w.Frames();
    early |= pulse->Pulsing;
  }
  EXPECT_FALSE(early);
  w.Frames(240);
  EXPECT_TRUE(pulse->Pulsing);
  float biggest = 1;
  for (int f = 0; f < 60; ++f) {
    w.Frames();
    biggest = std::max(biggest, pulse->transform().localScale.x);
  }
  EXPECT_GT(biggest, 1.1f);
}

TEST(Ride, RidingRiderNeverMakesRetryPulse) {
  RiderWorld w(Flat());
  auto* pulse = w.hub()->GameplayCanvas->Find("Retry")->GetComponent<RetryPulse>();
  w.Play();
  bool pulsed = false;
  for (int f = 0; f < 400; ++f) {
    w.Frames();
    pulsed |= pulse->Pulsing;
  }
  EXPECT_FALSE(pulsed);
  EXPECT_FLOAT_EQ(pulse->transform().localScale.x, 1);
}

// The drawing screen names the level being played.
TEST(Ride, DrawingScreenShowsTheLevelNumberAndName) {
  RiderWorld w(Flat());
  GameObject* title = w.hub()->DrawingCanvas->Find("LevelTitle");
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->activeInHierarchy());
  EXPECT_EQ(title->GetComponent<Text>()->text, "LEVEL 1 - " + w.hub()->_lms->AllLevels[0].Name);
}

}  // namespace
