// Rigidbody2D: unit conventions, mass, constraints, teleports and pose write-back.
#include <gtest/gtest.h>

#include "engine/physics/Units.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace {

using namespace engine;
using physics_test::PhysicsFixture;

// An impulse divided by an inertia gives radians per second; the expected value is that result in
// degrees per second.
struct TorqueCase {
  float impulse, inertia, expectedDegreesPerSecond;
};

TEST(Units, TorqueImpulseToDegreesPerSecond) {
  // For the unit box, 0.5 / (1/6) = 3 radians per second, which is 171.8873 degrees. An inertia of
  // 0 must give 0 rather than a division by zero.
  const TorqueCase cases[] = {
      {1, 1, 57.29578f},            // one radian per second
      {-5, 1, -286.4789f},          // sign kept: negative is clockwise
      {0.5f, 1.0f / 6, 171.8873f},  // unit box of mass 1
      {kPi, 2, 90.0f},
      {3, 0, 0},  // cannot turn
  };
  for (const TorqueCase& c : cases)
    EXPECT_NEAR(units::AngularVelocityChangeDegrees(c.impulse, c.inertia), c.expectedDegreesPerSecond, 1e-3f)
        << c.impulse << " / " << c.inertia;
  // A torque of 10 held for 0.02 s is an impulse of 0.2, so both helpers must agree.
  EXPECT_NEAR(units::TorqueStepChangeDegrees(10, 1, 0.02f), units::AngularVelocityChangeDegrees(0.2f, 1), 1e-5f);
  EXPECT_NEAR(units::ToDegrees(units::ToRadians(123.5f)), 123.5f, 1e-4f);
}

class BodyTest : public PhysicsFixture {};

TEST_F(BodyTest, TorqueImpulseChangesAngularVelocityByImpulseOverInertiaInDegrees) {
  GameObject* box = DynamicBox("Box", {0, 5});
  auto* rb = box->GetComponent<Rigidbody2D>();
  // Without gravity and angular drag the spin stays constant, so the rotation can be checked as
  // speed times time: about 171.9 degrees per second over 0.2 s gives some 34.4 degrees.
  rb->SetGravityScale(0);
  rb->SetAngularDrag(0);
  EXPECT_NEAR(rb->mass(), 1.0f, 1e-5f);
  // A solid box has inertia m(w² + h²) / 12, here 2 / 12.
  EXPECT_NEAR(rb->inertia(), 1.0f / 6, 1e-5f);
  rb->AddTorque(0.5f, ForceMode2D::Impulse);
  EXPECT_NEAR(rb->angularVelocity(), units::AngularVelocityChangeDegrees(0.5f, 1.0f / 6), 1e-3f);
  Step(10);
  EXPECT_NEAR(rb->rotation(), rb->angularVelocity() * 10 * Time::kFixedDeltaTime, 0.01f);
  EXPECT_NEAR(box->transform.rotation(), rb->rotation(), 1e-4f) << "pose written back";
}

TEST_F(BodyTest, SetMassScalesInertiaWithIt) {
  auto* rb = DynamicBox("Box", {0, 5}, {2, 1})->GetComponent<Rigidbody2D>();
  float autoInertia = rb->inertia();
  EXPECT_NEAR(rb->mass(), 2.0f, 1e-5f);  // area 2, density 1
  rb->SetMass(10);
  EXPECT_NEAR(rb->mass(), 10.0f, 1e-5f);
  // Mass went from 2 to 10, so inertia must grow by the same factor of 5. The impulse of 10 below
  // then gives a speed change of 10 / 10 = 1.
  EXPECT_NEAR(rb->inertia(), autoInertia * 5, 1e-4f);
  rb->AddForce({10, 0}, ForceMode2D::Impulse);
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
  rb->SetMass(rb->mass() * 10);
  EXPECT_NEAR(rb->mass(), 100.0f, 1e-4f);
}

TEST_F(BodyTest, FallsUnderGravityTimesScale) {
  auto* a = DynamicBox("A", {0, 50})->GetComponent<Rigidbody2D>();
  auto* b = DynamicBox("B", {5, 50})->GetComponent<Rigidbody2D>();
  a->SetAngularDrag(0);
  b->SetGravityScale(3);
  // In one second the bodies fall about 4.9 and 14.7 units, so starting at height 50 leaves them
  // in free fall throughout.
  Step(50);  // one second
  EXPECT_NEAR(a->velocity().y, -9.81f, 0.01f);
  EXPECT_NEAR(b->velocity().y, -3 * 9.81f, 0.03f);
  EXPECT_NEAR(a->speed(), 9.81f, 0.01f);
}

TEST_F(BodyTest, ConstraintsHoldWhatTheyFreeze) {
  Ground();
  auto* frozen = DynamicBox("Frozen", {0, 5})->GetComponent<Rigidbody2D>();
  frozen->FreezeAll();
  auto* xOnly = DynamicBox("X", {5, 5})->GetComponent<Rigidbody2D>();
  xOnly->SetConstraints(RigidbodyConstraints2D::FreezePositionX);
  auto* noTurn = DynamicBox("NoTurn", {10, 5})->GetComponent<Rigidbody2D>();
  noTurn->SetConstraints(RigidbodyConstraints2D::FreezeRotation);

  frozen->AddForce({100, 100}, ForceMode2D::Impulse);
  xOnly->SetVelocity({10, 0});
  noTurn->AddTorque(5, ForceMode2D::Impulse);
  Step(50);
  // Compared exactly: a frozen body must not drift at all, even after an impulse.
  EXPECT_EQ(frozen->position(), Vector2(0, 5));
  EXPECT_NEAR(xOnly->position().x, 5.0f, 1e-3f);
  EXPECT_LT(xOnly->position().y, 1.0f) << "still falls";
  EXPECT_EQ(noTurn->angularVelocity(), 0.0f);
  EXPECT_EQ(noTurn->rotation(), 0.0f);

  frozen->ClearConstraints();
  frozen->SetVelocity({2, 0});
  // Half a second of free fall is about 1.2 units, which takes the body from 5 to below 4, while a
  // speed of 2 carries it about 1 unit sideways.
  Step(25);
  EXPECT_LT(frozen->position().y, 4.0f) << "falls once released";
  EXPECT_GT(frozen->position().x, 0.5f);
  EXPECT_NEAR(frozen->mass(), 1.0f, 1e-5f) << "freezing keeps the mass";
}

TEST_F(BodyTest, MovingTheTransformByCodeTeleportsTheBody) {
  GameObject* box = DynamicBox("Box", {0, 5});
  auto* rb = box->GetComponent<Rigidbody2D>();
  rb->SetGravityScale(0);
  // Lets body and transform agree first, so that the next step has to notice a change made by code
  // and not just the starting pose.
  Step();
  box->transform.SetPosition({7, 8, 0});
  box->transform.SetRotation(30);
  Step();
  EXPECT_NEAR(rb->position().x, 7, 1e-5f);
  EXPECT_NEAR(rb->position().y, 8, 1e-5f);
  EXPECT_NEAR(rb->rotation(), 30, 1e-4f);
}

TEST_F(BodyTest, ChildBodiesFollowTheirMovedParentAndWriteBackInWorldSpace) {
  GameObject* holder = engine.CreateObject("Holder");
  holder->transform.localPosition = {10, 0};
  GameObject* part = engine.CreateObject("Part", holder);
  part->transform.localPosition = {0, 5};
  auto* rb = part->AddComponent<Rigidbody2D>();
  part->AddComponent<BoxCollider2D>();
  Step(10);
  // World x stays at 10 while the local y shrinks: the pose is written back through the parent,
  // not copied straight into localPosition.
  EXPECT_NEAR(part->transform.position().x, 10, 1e-5f);
  EXPECT_LT(part->transform.localPosition.y, 5.0f);
  // Only the parent is moved. The part's world x becomes 20, and the body has to pick that up
  // although its own local position was not touched.
  holder->transform.localPosition = {20, 0};
  Step();
  EXPECT_NEAR(rb->position().x, 20, 1e-5f);
}

TEST_F(BodyTest, KinematicMovePositionArrivesInOneStep) {
  Ground();
  GameObject* paddle = engine.CreateObject("Paddle");
  paddle->transform.localPosition = {0, 1};
  auto* rb = paddle->AddComponent<Rigidbody2D>();
  rb->SetBodyType(RigidbodyType2D::Kinematic);
  paddle->AddComponent<BoxCollider2D>()->SetSize({0.5f, 2});
  rb->MovePosition({0.5f, 1});
  Step();
  EXPECT_NEAR(rb->position().x, 0.5f, 1e-4f);
  // Having arrived, the body must not keep the speed that carried it there, or it would slide on
  // in later steps.
  EXPECT_EQ(rb->velocity(), Vector2(0, 0));
  // The target is 7.5 units away, to be covered in a single 0.02 s step.
  rb->MovePosition({8, 1});  // further than Box2D moves a body in one step
  Step();
  EXPECT_NEAR(rb->position().x, 8, 1e-4f);
}

TEST_F(BodyTest, ChildColliderRebuildsWhenItsObjectIsScaled) {
  GameObject* body = DynamicBox("Body", {0, 10});
  body->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  GameObject* child = engine.CreateObject("Child", body);
  child->transform.localPosition = {3, 0};
  auto* circle = child->AddComponent<CircleCollider2D>();
  // Holds before any step: a collider on a child without a body of its own belongs to the body on
  // its parent.
  EXPECT_EQ(circle->attachedRigidbody(), body->GetComponent<Rigidbody2D>());
  EXPECT_NEAR(circle->bounds().size().x, 1.0f, 0.05f);
  child->transform.localScale = {2, 2, 1};
  Step();
  EXPECT_NEAR(circle->bounds().size().x, 2.0f, 0.05f);
  // The centre stays at 3 because a child's own scale changes its shape but not its offset from
  // the parent.
  EXPECT_NEAR(circle->bounds().center().x, 3.0f, 1e-3f);
}

TEST_F(BodyTest, RigidbodyAddedLaterTakesOverItsStaticCollider) {
  GameObject* o = engine.CreateObject("Late");
  o->transform.localPosition = {0, 10};
  auto* box = o->AddComponent<BoxCollider2D>();
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  auto* rb = o->AddComponent<Rigidbody2D>();
  // The hand-over happens when the component is added, without waiting for a step.
  EXPECT_EQ(box->attachedRigidbody(), rb);
  Step(10);
  EXPECT_LT(o->transform.position().y, 10.0f);
}

TEST_F(BodyTest, BadValuesFromCodeAreIgnoredWithAWarning) {
  auto* rb = DynamicBox("Box", {0, 5})->GetComponent<Rigidbody2D>();
  log::Capture captured;
  rb->SetMass(-1);
  // One bad component is enough to refuse the whole vector.
  rb->SetVelocity({std::nanf(""), 0});
  rb->AddForce({std::numeric_limits<float>::infinity(), 0});
  EXPECT_TRUE(captured.Contains("ignored a bad mass"));
  EXPECT_TRUE(captured.Contains("ignored a bad velocity"));
  EXPECT_TRUE(captured.Contains("ignored a bad force"));
  EXPECT_NEAR(rb->mass(), 1.0f, 1e-5f);
  // A NaN or infinity that had got into the body would spread to its position in this step.
  Step();
  EXPECT_TRUE(std::isfinite(rb->position().y));
}

}  // namespace
