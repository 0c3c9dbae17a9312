// Hinge and wheel joints: world anchors, limits, the world as the connected body, destruction.
#include <gtest/gtest.h>

#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace {

using namespace engine;
using physics_test::PhysicsFixture;

class JointTest : public PhysicsFixture {};

TEST_F(JointTest, HingeAnchorsMeetInWorldSpaceAndStayTogetherWhileSwinging) {
  GameObject* upper = DynamicBox("Upper", {0, 10}, {0.4f, 2});
  // Frozen, the upper part serves as a fixed pivot. Its bottom and the top of the lower part are
  // both at (0, 9).
  upper->GetComponent<Rigidbody2D>()->FreezeAll();
  GameObject* lower = DynamicBox("Lower", {0, 8}, {0.4f, 2});
  lower->transform.localRotation = 0;
  auto* hinge = lower->AddComponent<HingeJoint2D>();
  hinge->connectedBody = upper->GetComponent<Rigidbody2D>();
  hinge->anchor = {0, 1};  // top of the lower part
  EXPECT_FALSE(hinge->created());
  // Before the joint exists the anchors are read from the transforms.
  EXPECT_NEAR(hinge->WorldAnchorA().y, 9.0f, 1e-5f);
  lower->GetComponent<Rigidbody2D>()->SetVelocity({6, 0});
  // The joint is made during a step and not when the component is added, which leaves time to set
  // connectedBody and anchor first.
  Step();
  ASSERT_TRUE(hinge->created());
  // The shared point at height 9 lies 1 below the upper part's centre at 10, hence -1.
  EXPECT_NEAR(hinge->connectedAnchor.y, -1.0f, 1e-5f) << "configured from the anchor's world point";
  float worst = 0;
  for (int i = 0; i < 100; ++i) {
    Step();
    // Keeps the largest gap over all steps, so a joint that pulls apart in mid-swing and closes
    // again still fails.
    worst = std::max(worst, Vector2::Distance(hinge->WorldAnchorA(), hinge->WorldAnchorB()));
  }
  EXPECT_LT(worst, 0.05f);
  // Anchor B belongs to the frozen part, so it must not have moved at all.
  EXPECT_NEAR(hinge->WorldAnchorB().x, 0, 1e-4f);
  EXPECT_NEAR(hinge->WorldAnchorB().y, 9, 1e-4f);
  // The game's own measure: anchors through the objects' transforms.
  Vector2 a = lower->transform.TransformPoint(hinge->anchor);
  Vector2 b = upper->transform.TransformPoint(hinge->connectedAnchor);
  EXPECT_NEAR(Vector2::Distance(a, b), Vector2::Distance(hinge->WorldAnchorA(), hinge->WorldAnchorB()), 1e-3f);
  EXPECT_GT(std::fabs(lower->transform.rotation()), 5.0f) << "it swung";
}

TEST_F(JointTest, HingeLimitsBoundTheJointAngle) {
  GameObject* arm = DynamicBox("Arm", {1, 5}, {2, 0.2f});
  auto* hinge = arm->AddComponent<HingeJoint2D>();  // to the world
  // The left end of the arm: centre 1 minus half the width of 2 puts the pivot at (0, 5).
  hinge->anchor = {-1, 0};
  hinge->SetLimits(true, -30, 20);
  float lowest = 0;
  for (int i = 0; i < 100; ++i) {
    Step();
    // The arm may bounce off the limit, so the lowest angle is kept rather than the last. The
    // tolerance of 2 degrees leaves room for a small overshoot.
    lowest = std::min(lowest, hinge->jointAngle());
  }
  EXPECT_NEAR(lowest, -30.0f, 2.0f) << "gravity pulls the arm down onto the lower limit";
  EXPECT_NEAR(hinge->WorldAnchorB().x, 0, 1e-4f) << "world anchor in world coordinates";
  EXPECT_NEAR(hinge->WorldAnchorB().y, 5, 1e-4f);
}

TEST_F(JointTest, DestroyingTheJointComponentFreesTheBody) {
  GameObject* bob = DynamicBox("Bob", {0, 5});
  auto* hinge = bob->AddComponent<HingeJoint2D>();
  Step(10);
  // With no connected body the hinge pins the box to the world at its own centre, so gravity
  // cannot move it.
  EXPECT_NEAR(bob->transform.position().y, 5.0f, 0.01f);
  engine.Destroy(hinge);
  Step(20);
  // 20 steps of free fall are about 0.8 units, well past the 0.5 asked for.
  EXPECT_LT(bob->transform.position().y, 4.5f);
}

TEST_F(JointTest, JointWhoseConnectedBodyIsDestroyedStaysBroken) {
  GameObject* a = DynamicBox("A", {0, 5});
  a->GetComponent<Rigidbody2D>()->FreezeAll();
  GameObject* b = DynamicBox("B", {2, 5});
  auto* hinge = b->AddComponent<HingeJoint2D>();
  hinge->connectedBody = a->GetComponent<Rigidbody2D>();
  Step(2);
  ASSERT_TRUE(hinge->created());
  // A joint with no connected body hangs on the world, as in the tests above. One that loses its
  // body must not slip into that case, or B would stay pinned at height 5.
  engine.Destroy(a);
  Step(20);
  EXPECT_FALSE(hinge->created());
  EXPECT_LT(b->transform.position().y, 4.5f) << "falls instead of hanging on the world";
}

TEST_F(JointTest, WheelJointHoldsTheWheelOnItsAxisOnASpring) {
  Ground();
  GameObject* chassis = DynamicBox("Chassis", {0, 2}, {3, 0.5f});
  GameObject* wheel = engine.CreateObject("Wheel");
  wheel->transform.localPosition = {1, 1.2f};
  auto* wheelRb = wheel->AddComponent<Rigidbody2D>();
  wheel->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
  auto* joint = chassis->AddComponent<WheelJoint2D>();
  joint->connectedBody = wheelRb;
  // Chassis height 2 minus 0.8 is 1.2, the height at which the wheel was placed.
  joint->anchor = {1, -0.8f};
  joint->SetMotor(true, -360, 1000);
  Step(100);
  ASSERT_TRUE(joint->created());
  // The wheel sits where the chassis' axis through the anchor says.
  Vector2 local = chassis->transform.InverseTransformPoint(wheel->transform.position());
  // Only x is checked, because the spring lets the wheel travel along y.
  EXPECT_NEAR(local.x, 1.0f, 0.02f);
  EXPECT_NEAR(joint->jointSpeed(), -360, 5.0f) << "motor speed in degrees per second";
  EXPECT_GT(chassis->transform.position().x, 0.5f) << "driven clockwise, the cart rolls right";
}

TEST_F(JointTest, WheelJointLimitsStopTheSuspensionTravel) {
  // A heavy chassis dropped onto its wheel: a soft spring alone lets it sink far down the axis;
  // the bump stop holds the travel at the upper translation.
  float travel[2] = {0, 0};
  Ground();
  // The same drop runs first without and then with limits. The two carts stand at x = -8 and x =
  // 8, far enough apart not to touch.
  for (int limited = 0; limited < 2; ++limited) {
    GameObject* chassis = DynamicBox("Chassis" + std::to_string(limited), {16.0f * limited - 8, 6}, {3, 0.5f});
    chassis->GetComponent<Rigidbody2D>()->SetMass(4);
    // The extra mass and the downward speed of 10 make sure that the soft spring is pressed well
    // past the upper limit of 0.3.
    chassis->GetComponent<Rigidbody2D>()->SetVelocity({0, -10});
    GameObject* wheel = engine.CreateObject("Wheel" + std::to_string(limited));
    wheel->transform.localPosition = {16.0f * limited - 8, 5.2f};
    auto* wheelRb = wheel->AddComponent<Rigidbody2D>();
    wheel->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
    auto* joint = chassis->AddComponent<WheelJoint2D>();
    joint->connectedBody = wheelRb;
    joint->anchor = {0, -0.8f};
    joint->frequency = 1;
    joint->useLimits = limited == 1;
    joint->lowerTranslation = -0.2f;
    joint->upperTranslation = 0.3f;
    ASSERT_TRUE(joint->Validate().ok());
    for (int i = 0; i < 60; ++i) {
      Step();
      // Takes the maximum, since the spring pushes the chassis up again after the deepest point.
      travel[limited] = std::max(travel[limited], joint->jointTranslation());
    }
  }
  EXPECT_GT(travel[0], 0.6f) << "the soft spring alone sinks deep";
  // The limit is 0.3; the extra 0.01 allows for the solver's small overshoot.
  EXPECT_LT(travel[1], 0.31f) << "the bump stop holds";
}

TEST_F(JointTest, WheelJointLimitsOutOfOrderAreRefused) {
  GameObject* chassis = DynamicBox("Chassis", {0, 2}, {3, 0.5f});
  auto* joint = chassis->AddComponent<WheelJoint2D>();
  joint->useLimits = true;
  joint->lowerTranslation = 0.3f;
  joint->upperTranslation = -0.2f;
  // The lower limit 0.3 lies above the upper one -0.2. Validate reports this by itself, with no
  // step run and no joint made.
  EXPECT_FALSE(joint->Validate().ok());
}

}  // namespace
