/*
 * Checks the rules behind the scooter ride in isolation: contact clocks and trick points, tilt
 * impulses, flip counting, trick messages, breaking joints and the fall. A test builds a
 * RiderWorld from a small layout, sets fields of the Movement or JointBreak by hand, then either
 * calls one step directly or runs frames, and reads the result back from the rider, the level's
 * Score and the overlay. Direct calls keep physics out of the numbers, so exact values can be
 * expected. The joint tests depend on the hub's LevelState and on the global time scale, which has
 * to be put back to 1 afterwards. The last test rides a whole stroke twice and compares the end
 * positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "RiderWorld.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/Units.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/rider/JointBreak.h"

using namespace engine;
using namespace ridertest;

namespace {

// The box is centred at x 500 and 1200 wide, so the ground runs from -100 to 1100 and has no edge
// near the spawn.
LevelSpec FlatGround() {
  LevelSpec s;
  s.boxes.push_back({500, -5, 1200, 10});  // top at y 0; the spawn is 1 above
  return s;
}

// ---- contact states ----------------------------------------------------------------------------

struct ContactCase {
  const char* name;
  bool back, front, dismounted;
  bool grounded;                       // Grounded afterwards (it starts true)
  float wheelie, stoppie, air;         // clocks afterwards (each starts at 2.0)
  float backDrag, frontDrag;           // angular drags afterwards (each starts at 0.5)
  int score;                           // trick points scored
};
class ContactStates : public ::testing::TestWithParam<ContactCase> {};

// Passes the wheel contacts straight to ApplyContacts with a step of 0.1 s, so no ray or physics
// step decides them.
TEST_P(ContactStates, ClocksTricksAndWheelDrag) {
  const ContactCase& c = GetParam();
  RiderWorld w(FlatGround());
  Movement& m = *w.rider();
  m.Grounded = true;
  m.Dismounted = c.dismounted;
  // Starting at 2.0 tells three outcomes apart: 0 means the clock was stopped, 2.1 that it ran for
  // the step, and 2 that it was left alone. The drags start at 0.5 for the same reason, since the
  // outcomes to tell apart are 0, 1 and untouched.
  m.WheelieTime = m.StoppieTime = m.AirTime = 2.0f;
  m.BackWheelRb->SetAngularDrag(0.5f);
  m.FrontWheelRb->SetAngularDrag(0.5f);
  int before = w.level()->Score;
  m.ApplyContacts(c.back, c.front, 0.1f);
  EXPECT_EQ(m.Grounded, c.grounded);
  EXPECT_FLOAT_EQ(m.WheelieTime, c.wheelie);
  EXPECT_FLOAT_EQ(m.StoppieTime, c.stoppie);
  EXPECT_FLOAT_EQ(m.AirTime, c.air);
  EXPECT_FLOAT_EQ(m.BackWheelRb->angularDrag(), c.backDrag);
  EXPECT_FLOAT_EQ(m.FrontWheelRb->angularDrag(), c.frontDrag);
  EXPECT_EQ(w.level()->Score - before, c.score);
}
// A trick of 2.0 s is worth 20 points, so the score column is 20 times the number of clocks that
// end in a scored trick. With only the back wheel down, air and stoppie end and give 40, while the
// wheelie clock runs on to 2.1.
INSTANTIATE_TEST_SUITE_P(
    Movement, ContactStates,
    ::testing::Values(
        // both: air, wheelie and stoppie each score 20, all clocks stop, Grounded keeps its value
        ContactCase{"both", true, true, false, true, 0, 0, 0, 0, 0, 60},
        // back only: the wheelie goes on; air and stoppie score and stop
        ContactCase{"back", true, false, false, true, 2.1f, 0, 0, 0, 1, 40},
        ContactCase{"front", false, true, false, true, 0, 2.1f, 0, 1, 0, 40},
        ContactCase{"none", false, false, false, false, 2, 2, 2.1f, 1, 1, 0},
        ContactCase{"none_dismounted", false, false, true, true, 2, 2, 2, 0.5f, 0.5f, 0},
        // dismounted riders score nothing, even when the wheels come down
        ContactCase{"both_dismounted", true, true, true, true, 0, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The minimum itself is too short: a jump has to last longer than AirMin to score. The second
// call, with 2.0 s on the clock, shows that the same landing does pay once the time is long
// enough.
TEST(Movement, AirTimeOfExactlyTheMinimumScoresNothing) {
  RiderWorld w(FlatGround());
  Movement& m = *w.rider();
  m.AirTime = m.AirMin;
  m.ApplyContacts(true, true, 0.1f);
  EXPECT_EQ(w.level()->Score, 0);
  m.AirTime = 2.0f;
  m.ApplyContacts(true, true, 0.1f);
  EXPECT_EQ(w.level()->Score, 20);
}

// Only the first of the three steps counts: the second has the back wheel down and the third comes
// after the fall. The total must therefore be one step of 0.25, which also requires the stored
// value to start from zero.
TEST(Movement, TotalAirTimeGrowsOnlyOnTheScooterInTheAir) {
  RiderWorld w(FlatGround());
  Movement& m = *w.rider();
  m.ApplyContacts(false, false, 0.25f);
  m.ApplyContacts(true, false, 0.25f);
  m.Dismounted = true;
  m.ApplyContacts(false, false, 0.25f);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("TotalAirTime"), 0.25f);
}

// ---- tilt --------------------------------------------------------------------------------------

struct TiltCase {
  const char* name;
  bool grounded, right, left;
  float omegaBefore;  // degrees per second
  float impulse;      // torque impulse expected (0: none)
};
class TiltImpulses : public ::testing::TestWithParam<TiltCase> {};

// Sets round numbers for torque and reducer so the impulse is 10 in the air and 10 / 2 = 5 on the
// ground, whatever the scooter is tuned to.
TEST_P(TiltImpulses, TorqueAndSpinLimit) {
  const TiltCase& c = GetParam();
  RiderWorld w(FlatGround());
  Movement& m = *w.rider();
  m.TiltTorque = 10;
  m.GroundedRotReducer = 2;
  // A body whose rotation is frozen would keep its spin whatever torque it got, so the constraints
  // go before the spin is set.
  m.rb->ClearConstraints();
  m.Grounded = c.grounded;
  m.TiltingRight = c.right;
  m.TiltingLeft = c.left;
  m.rb->SetAngularVelocity(c.omegaBefore);
  m.ApplyTilt();
  // The same impulse turns a heavy body less, so the expected change is worked out from the body's
  // own inertia and converted to degrees per second.
  float expected = c.omegaBefore + units::AngularVelocityChangeDegrees(c.impulse, m.rb->inertia());
  EXPECT_NEAR(m.rb->angularVelocity(), expected, 1e-3f);
}
// Forward tilt gives negative spin and back tilt positive. The limit is compared with the spin
// before the impulse: on the ground -74.9 still gets the full -5, while -75.5 gets nothing. In the
// air the spin may go further, and -150.5 is already too much. Limits apply in the direction of
// the tilt, and pressing both controls gives no torque.
INSTANTIATE_TEST_SUITE_P(Movement, TiltImpulses,
                         ::testing::Values(TiltCase{"ground_forward", true, true, false, 0, -5},
                                           TiltCase{"ground_forward_at_limit", true, true, false, -75.5f, 0},
                                           TiltCase{"ground_forward_below_limit", true, true, false, -74.9f, -5},
                                           TiltCase{"air_forward", false, true, false, 0, -10},
                                           TiltCase{"air_forward_at_limit", false, true, false, -150.5f, 0},
                                           TiltCase{"air_back", false, false, true, 0, 10},
                                           TiltCase{"ground_back_at_limit", true, false, true, 75.5f, 0},
                                           TiltCase{"both_cancel", false, true, true, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Movement, SecondBoostKeepsTheVelocity) {
  RiderWorld w(FlatGround());
  w.Play();
  Movement& m = *w.rider();
  EXPECT_TRUE(m.Boosted);
  Vector2 v = m.rb->velocity();
  EXPECT_NEAR(v.x, m.BoostAmount, 1e-3f);
  // A speed unlike BoostAmount makes a repeated boost visible: if Boost ignored the Boosted flag,
  // x would jump back from 3.
  m.rb->SetVelocity({3, 0});
  m.Boost();
  EXPECT_FLOAT_EQ(m.rb->velocity().x, 3);
}

TEST(Movement, BoostIsTheLevelBoostPlusTheScooterSpeed) {
  RiderWorld w(FlatGround());
  // The first catalogue level: Boost -45 on "scooter1" (speed 70).
  EXPECT_FLOAT_EQ(w.rider()->BoostAmount, w.level()->Boost + 70);
}

// ---- flips -------------------------------------------------------------------------------------

// Turns the scooter in steps of `step` degrees from `from`, tracking flips after each, until
// `frames` tracked frames have passed.
void Turn(RiderWorld& w, float from, float step, int frames) {
  Movement& m = *w.rider();
  for (int i = 0; i < frames; ++i) {
    // The heading is set outright and no frame runs in between, so CheckFlips sees exactly these
    // angles. Tracking lives in the Movement, so a later call that starts one step further on
    // continues the same turn.
    m.Scooter->transform.SetRotation(from + step * static_cast<float>(i));
    m.CheckFlips();
  }
}

TEST(Flips, LevelTakeOffBackFlipNearlyStraightDown) {
  RiderWorld w(FlatGround());
  Movement& m = *w.rider();
  // Heading 0 counts as "not taken yet", so the take-off heading is that of the second frame (1):
  // the back flip needs an accumulated 271.
  Turn(w, 0, 1, 271);  // headings 0 ... 270
  // The last heading was 270, one degree short of the 271 needed, so the next single step decides
  // the flip.
  EXPECT_EQ(m.BackFlipCount, 0);
  EXPECT_FLOAT_EQ(m.FirstDgr, 1);
  Turn(w, 271, 1, 1);
  EXPECT_EQ(m.BackFlipCount, 1);
  EXPECT_EQ(m.FrontFlipCount, 0);
  EXPECT_EQ(w.level()->Score, 50);
  EXPECT_FLOAT_EQ(m.FlipDgr, 0);  // tracking starts again
  GameObject* overlay = Engine::Get().Find("OverlayCanvas");
  ASSERT_NE(overlay, nullptr);
  GameObject* msg = overlay->FindChild("TrickDone");
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(msg->FindChild("TrickDone")->GetComponent<Text>()->text, "50 - Back flip");
}

TEST(Flips, NoseUpTakeOffNeedsMore) {
  RiderWorld w(FlatGround());
  Movement& m = *w.rider();
  // Taking off at +30: the first frame accumulates 30; a back flip needs 270 more.
  Turn(w, 30, 10, 27);  // 30 ... 290
  EXPECT_EQ(m.BackFlipCount, 0);
  EXPECT_FLOAT_EQ(m.FirstDgr, 30);
  Turn(w, 300, 10, 1);
  EXPECT_EQ(m.BackFlipCount, 1);
}

// The bar rises with the take-off angle in both directions: 270 + 30 = 300 accumulated. The first
// frame already put +30 on the count, so a front flip has to come down from +30 to -300, which is
// 330 degrees of real turning.
TEST(Flips, NoseUpTakeOffFrontFlipNeeds330Down) {
  RiderWorld w(FlatGround());
  Movement& m = *w.rider();
  Turn(w, 30, -10, 33);  // 30 down to -290: accumulated -290
  EXPECT_EQ(m.FrontFlipCount, 0);
  Turn(w, -300, -10, 1);
  EXPECT_EQ(m.FrontFlipCount, 1);
  EXPECT_EQ(m.BackFlipCount, 0);
}

TEST(Flips, FinalLevelCountsButScoresNothing) {
  RiderWorld w(FlatGround());
  w.level()->FinalLevel = true;
  // The headings run from 30 to 300, just enough for one back flip, so the missing score and
  // message come from FinalLevel and not from a turn that fell short.
  Turn(w, 30, 10, 28);
  EXPECT_EQ(w.rider()->BackFlipCount, 1);
  EXPECT_EQ(w.level()->Score, 0);
  EXPECT_TRUE(w.rider()->TricksScored.empty());
  EXPECT_EQ(Engine::Get().Find("OverlayCanvas")->childCount(), 0u);
}

// ---- trick messages ----------------------------------------------------------------------------

TEST(Tricks, WheelieMessageScoreAndRestack) {
  RiderWorld w(FlatGround());
  Movement& m = *w.rider();
  // Points are ten per second rounded up: 17.3 becomes 18. The message shows whole seconds, and
  // 1.73 appears as 2.
  m.WheelieTime = 1.73f;
  m.CheckTrick("Wheelie");
  GameObject* overlay = Engine::Get().Find("OverlayCanvas");
  ASSERT_EQ(overlay->childCount(), 1u);
  GameObject* first = overlay->GetChild(0);
  EXPECT_EQ(first->name, "TrickDone");
  EXPECT_EQ(first->FindChild("TrickDone")->GetComponent<Text>()->text, "18 - Wheelie(<color=#FAC710>2 sec</color>)");
  auto* rect = first->GetComponent<RectTransform>();
  float firstY = rect->anchoredPosition.y;
  EXPECT_EQ(w.level()->Score, 18);
  EXPECT_EQ(gametest::EffectsPlayed("TrickDoneSFX"), 1);

  // At 2.5 s the points are exactly 25, yet the text below still says 2 sec: together with 1.73
  // shown as 2, that excludes both cutting off the fraction and rounding halves up.
  m.AirTime = 2.5f;
  m.CheckTrick("Air time");
  ASSERT_EQ(overlay->childCount(), 2u);
  // The older message moved up to 80 above where a new one goes.
  auto* second = overlay->GetChild(1)->GetComponent<RectTransform>();
  EXPECT_FLOAT_EQ(second->anchoredPosition.y, firstY);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y, firstY + 80);
  EXPECT_EQ(overlay->GetChild(1)->FindChild("TrickDone")->GetComponent<Text>()->text,
            "25 - Air time(<color=#FAC710>2 sec</color>)");
  EXPECT_EQ(w.level()->Score, 43);
  EXPECT_EQ(m.TricksScored, (std::map<std::string, int>{{"Air time", 1}, {"Wheelie", 1}}));
  w.Frames(200);  // 3 s later both are gone
  EXPECT_EQ(overlay->childCount(), 0u);
}

// A message is placed beside the rider on screen, wherever the rider is in the level.
TEST(Tricks, MessageBesideTheRiderAtAFarPointOfALongLevel) {
  LevelSpec s;
  s.spawn = {900, 40};
  RiderWorld w(s);
  Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  camera->transform().SetPosition({902, 43, -10});  // following the rider, a little ahead
  Movement& m = *w.rider();
  m.AirTime = 2;
  m.CheckTrick("Air time");
  GameObject* message = Engine::Get().Find("OverlayCanvas")->FindChild("TrickDone");
  ASSERT_NE(message, nullptr);
  // Both the message box and the rider's screen point are read after this frame, so they describe
  // the same moment.
  w.Frames(1);
  RectF box = message->GetComponent<RectTransform>()->screenRect();
  Vector3 rider = camera->WorldToScreenPoint(m.transform().position());
  // Screen y grows downwards on a 1280 by 720 screen, so the bottom edge of the box is y + h, and
  // being above the rider means a smaller y.
  EXPECT_GE(box.x, 0);
  EXPECT_GE(box.y, 0);
  EXPECT_LE(box.x + box.w, 1280);
  EXPECT_LE(box.y + box.h, 720);
  // Above the rider and overlapping it horizontally.
  EXPECT_LT(box.y + box.h, rider.y);
  EXPECT_GT(box.y + box.h, rider.y - 200);
  EXPECT_LT(box.x, rider.x);
  EXPECT_GT(box.x + box.w, rider.x);
}

// ---- joints ------------------------------------------------------------------------------------

// Pulls one part's joint open by `extra` beyond its present gap, with time stopped so nothing moves.
struct Stretched {
  JointBreak* jb;
  float gap;
};
Stretched Stretch(RiderWorld& w, const char* name, float by) {
  // The time scale is global and outlives the world, so a test that calls this has to set it back
  // to 1 before it ends.
  Time::SetTimeScale(0);
  GameObject* p = w.part(name);
  auto* body = p->GetComponent<Rigidbody2D>();
  body->SetPosition(body->position() + Vector2{by, 0});
  auto* jb = p->GetComponent<JointBreak>();
  // The gap is measured after the move instead of assumed to equal `by`, because the shift adds to
  // whatever offset the joint already had.
  return {jb, jb->Gap()};
}

TEST(Joints, ExactlyBreakDistHoldsAndAnyMoreBreaks) {
  RiderWorld w(FlatGround());
  w.hub()->LevelState = "playing";
  Stretched s = Stretch(w, "pTopArm1", 0.3f);
  ASSERT_GT(s.gap, 0.2f);
  // Using the measured gap as the limit tests the comparison at equality; one float step less,
  // further down, must then be enough to break the joint.
  s.jb->BreakDist = s.gap;
  w.Frames(2);
  EXPECT_FALSE(s.jb->Broke);
  s.jb->BreakDist = std::nextafter(s.gap, 0.0f);
  w.Frames(1);
  EXPECT_TRUE(s.jb->Broke);
  EXPECT_TRUE(s.jb->Detached);
  w.Frames(1);
  EXPECT_FALSE(s.jb->Joint);  // destroyed at the end of the frame
  // The crack has three variants and one break may play any of them, so the sum is checked instead
  // of a single name.
  EXPECT_EQ(gametest::EffectsPlayed("CrackSFX1") + gametest::EffectsPlayed("CrackSFX2") +
                gametest::EffectsPlayed("CrackSFX3"),
            1);
  EXPECT_NE(w.part("pTopArm1")->FindChild("BloodParticles"), nullptr);
  Time::SetTimeScale(1);
}

TEST(Joints, NoBreakOutsideThePlayingPhase) {
  RiderWorld w(FlatGround());
  Stretched s = Stretch(w, "pTopLeg1", 1.0f);
  w.Frames(2);
  EXPECT_FALSE(s.jb->Broke);
  // The part is still pulled open, so the change of phase alone makes the joint break on the next
  // frame.
  w.hub()->LevelState = "playing";
  w.Frames(1);
  EXPECT_TRUE(s.jb->Broke);
  Time::SetTimeScale(1);
}

TEST(Joints, UpperLegTakesTheLowerLegAndItsGripAndDismountSkipsThem) {
  RiderWorld w(FlatGround());
  w.hub()->LevelState = "playing";
  auto* upper = w.part("pTopLeg1")->GetComponent<JointBreak>();
  auto* lower = w.part("pBottomLeg1")->GetComponent<JointBreak>();
  auto grips = w.part("pBottomLeg1")->GetComponents<Joint2D>();
  ASSERT_EQ(grips.size(), 2u);
  // The lower leg carries two joints and the grip on the deck is the second, so the order of the
  // components matters here. The Ref turns null once the joint is destroyed, which makes it
  // possible to check it after the frames.
  Ref<Joint2D> grip = grips[1];
  upper->Break = true;
  w.Frames(2);
  EXPECT_TRUE(upper->Broke);
  EXPECT_TRUE(lower->Detached);
  // Detached and Broke differ: the lower leg came off with the upper one, but its own joint was
  // not the one that broke.
  EXPECT_FALSE(lower->Broke);
  EXPECT_FALSE(grip);  // the foot let go of the deck
  EXPECT_FALSE(w.rider()->Dismounted);  // one leg is not enough to fall

  std::map<std::string, float> mass;
  // Masses are noted after the leg has come off and before the dismount, so the comparison shows
  // only what Dismount does: parts still on the rider become ten times heavier, the two loose ones
  // stay as they are.
  for (const char* n : kParts) mass[n] = w.part(n)->GetComponent<Rigidbody2D>()->mass();
  w.rider()->Dismount();
  for (const char* n : kParts) {
    float now = w.part(n)->GetComponent<Rigidbody2D>()->mass();
    bool loose = std::string(n) == "pTopLeg1" || std::string(n) == "pBottomLeg1";
    EXPECT_FLOAT_EQ(now, loose ? mass[n] : mass[n] * 10) << n;
  }
}

TEST(Joints, BothHipsGoneMakeTheRiderFall) {
  RiderWorld w(FlatGround());
  w.hub()->LevelState = "playing";
  w.part("pTopLeg1")->GetComponent<JointBreak>()->Break = true;
  w.part("pTopLeg2")->GetComponent<JointBreak>()->Break = true;
  w.Frames(1);
  EXPECT_TRUE(w.rider()->Dismounted);
}

TEST(Dismount, OnceHidesButtonsFreesTheRiderAndDropsTheScooter) {
  RiderWorld w(FlatGround());
  w.Play();
  w.Frames(5);
  Movement& m = *w.rider();
  // Values other than zero are put in first, otherwise the checks for a reset would pass even if
  // Dismount left them alone.
  m.AirTime = 3;
  m.FlipDgr = 100;
  w.hub()->_lui->Dismount();
  EXPECT_TRUE(m.Dismounted);
  EXPECT_FLOAT_EQ(m.rb->gravityScale(), 5.5f);
  EXPECT_FLOAT_EQ(m.rb->drag(), 0.5f);
  EXPECT_FLOAT_EQ(m.AirTime, 0);
  EXPECT_FLOAT_EQ(m.FlipDgr, 0);
  for (const char* b : {"Dismount", "RotateLeft", "RotateRight"})
    EXPECT_FALSE(w.hub()->GameplayCanvas->FindChild(b)->activeSelf()) << b;
  for (bool cooling : w.hub()->_som->CantBump) EXPECT_TRUE(cooling);
  float torso = w.part("pTORSO")->GetComponent<Rigidbody2D>()->mass();
  // The mass is the telling value: a second pass would multiply it by ten again.
  m.Dismount();  // a second call changes nothing
  EXPECT_FLOAT_EQ(w.part("pTORSO")->GetComponent<Rigidbody2D>()->mass(), torso);
  w.Frames(2);
  for (JointSlot& g : m.GripToScooter) EXPECT_FALSE(g.joint);
}

// ---- riding --------------------------------------------------------------------------------------

struct Pose {
  // Final positions only, the parts in the order of kParts and the scooter last, so two runs can
  // be compared index by index.
  std::vector<Vector2> positions;
  bool finite = true;
  float farthest = 0;  // largest distance of a part from the torso over the run
  bool broke = false;
};

Pose RideFlatStroke(float seconds) {
  LevelSpec s;
  s.boxes.push_back({-4, -5, 12, 10});  // the start platform, top at 0
  // The line is 0.4 thick with its centre at -0.2, so its top lies at 0, level with the platform.
  // It starts at 1.5 while the platform ends at 2, and the overlap leaves neither a gap nor a step
  // for the wheels.
  s.strokes.push_back({{{1.5f, -0.2f}, {150, -0.2f}}, 0.4f});
  RiderWorld w(s);
  w.Play();
  Pose pose;
  int frames = static_cast<int>(seconds * 60);
  for (int f = 0; f < frames; ++f) {
    w.Frames();
    Vector2 torso = w.part("pTORSO")->transform.position();
    for (const char* n : kParts) {
      Vector2 p = w.part(n)->transform.position();
      // Kept apart from the distance because a NaN would not show there: std::max keeps its first
      // argument when the comparison with NaN is false.
      pose.finite &= std::isfinite(p.x) && std::isfinite(p.y);
      pose.farthest = std::max(pose.farthest, Vector2::Distance(p, torso));
      if (auto* jb = w.part(n)->GetComponent<JointBreak>()) pose.broke |= jb->Broke;
    }
  }
  for (const char* n : kParts) pose.positions.push_back(w.part(n)->transform.position());
  pose.positions.push_back(w.level()->ScooterObject->transform.position());
  EXPECT_FALSE(w.rider()->Dismounted);
  EXPECT_GT(w.level()->ScooterObject->transform.position().x, 60);  // it rode on
  return pose;
}

TEST(Ride, FlatStrokeIsStableAndRepeatable) {
  Pose a = RideFlatStroke(4);
  EXPECT_TRUE(a.finite);
  EXPECT_FALSE(a.broke);
  EXPECT_LT(a.farthest, 3.0f);  // the tallest reach: head or feet about 2.4 from the torso's centre
  Pose b = RideFlatStroke(4);
  ASSERT_EQ(a.positions.size(), b.positions.size());
  // Positions are compared for exact equality, without a tolerance: two new worlds given the same
  // layout and the same frames must end in the same place, so any randomness or leftover state
  // that reaches the physics fails here.
  for (size_t i = 0; i < a.positions.size(); ++i) EXPECT_EQ(a.positions[i], b.positions[i]) << i;
}

}  // namespace
