// Contact callbacks: enter/stay/exit order for collisions and triggers, relative velocity, who is
// told, and what happens when a side is disabled or destroyed mid-contact.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/Physics2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace {

using namespace engine;
using physics_test::ContactRecorder;
using physics_test::PhysicsFixture;

// All recorders write to one shared log, so tests can check the order of callbacks across objects
// and not only within one.
class ContactTest : public PhysicsFixture {
 protected:
  // Only objects passed here write lines of their own; others show up just as the name after the
  // colon in somebody else's line.
  ContactRecorder* Record(GameObject* o) {
    auto* r = o->AddComponent<ContactRecorder>();
    r->log = &log;
    return r;
  }
  std::vector<std::string> log;
};

TEST_F(ContactTest, CollisionEntersStaysAndExitsOnBothSides) {
  GameObject* ground = Ground();
  GameObject* box = DynamicBox("Box", {0, 3});
  Record(ground);
  ContactRecorder* boxLog = Record(box);
  Step(60);
  ASSERT_EQ(boxLog->enters.size(), 1u);
  std::vector<std::string> expected{"Ground Enter:Box", "Box Enter:Ground"};
  // Makes begin() + 2 below valid and also demands lines beyond the two Enters.
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 2), expected);
  // Then Stay on both sides once per step, no Enter again.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Box Stay:Ground"), std::count(log.begin(), log.end(), "Ground Stay:Box"));
  EXPECT_EQ(std::count(log.begin(), log.end(), "Box Enter:Ground"), 1);

  log.clear();
  // Switching off the collider ends the contact without the objects moving apart. Both sides must
  // still hear of it, once each.
  box->GetComponent<BoxCollider2D>()->SetEnabled(false);
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Ground Exit:Box", "Box Exit:Ground"}));
  Step(5);
  EXPECT_EQ(log.size(), 2u) << "nothing after the exit";
}

// The Collision2D is seen from the box that receives it: the fields starting with "other" name the
// box's own collider and body, while gameObject and rigidbody belong to the ground.
TEST_F(ContactTest, EnterCarriesTheImpactVelocityAndContactPoints) {
  Ground();
  GameObject* box = DynamicBox("Box", {0, 5.5f});  // bottom 5 above the ground
  ContactRecorder* r = Record(box);
  Step(80);
  ASSERT_EQ(r->enters.size(), 1u);
  const Collision2D& c = r->enters[0];
  // Free fall of about 5 units: roughly sqrt(2 g h); the ground moves up relative to the box.
  EXPECT_NEAR(c.relativeVelocity.y, std::sqrt(2 * 9.81f * 5), 1.0f);
  EXPECT_NEAR(c.relativeVelocity.x, 0, 1e-3f);
  EXPECT_EQ(c.otherCollider, box->GetComponent<Collider2D>());
  // Null because the ground has no Rigidbody2D, which is how a test can tell the two body fields
  // apart.
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_EQ(c.otherRigidbody, box->GetComponent<Rigidbody2D>());
  EXPECT_EQ(c.gameObject->name, "Ground");
  // Must hold before contacts[0] is read below.
  ASSERT_GE(c.contactCount, 1);
  EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-4f) << "the box is pushed up";
  EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.05f);
}

// The zone reaches from y -0.5 to 0.5 and the ball has radius 0.25, so they overlap while the
// ball's centre is between 0.75 and -0.75. It starts at 3, which gives a clear Enter, some Stays
// and an Exit.
TEST_F(ContactTest, TriggerSequenceForABallFallingThrough) {
  GameObject* zone = engine.CreateObject("Zone");
  zone->transform.localPosition = {0, 0};
  zone->AddComponent<BoxCollider2D>()->SetSize({4, 1});
  zone->GetComponent<BoxCollider2D>()->SetTrigger(true);
  GameObject* ball = engine.CreateObject("Ball");
  ball->transform.localPosition = {0, 3};
  ball->AddComponent<Rigidbody2D>();
  ball->AddComponent<CircleCollider2D>()->SetRadius(0.25f);
  Record(zone);
  Record(ball);
  Step(100);
  std::vector<std::string> noStays;
  for (const std::string& s : log)
    if (s.find("Stay") == std::string::npos) noStays.push_back(s);
  EXPECT_EQ(noStays, (std::vector<std::string>{"Zone TEnter:Ball", "Ball TEnter:Zone", "Zone TExit:Ball", "Ball TExit:Zone"}));
  ASSERT_EQ(log.size() % 2, 0u);
  // Lines come in pairs, Zone first. The loop starts after the Enter pair and stops before the
  // Exit pair: with 8 lines it visits 2 and 4.
  for (size_t i = 2; i + 2 < log.size(); i += 2) {
    EXPECT_EQ(log[i], "Zone TStay:Ball");
    EXPECT_EQ(log[i + 1], "Ball TStay:Zone");
  }
  // Four lines are Enter and Exit, and the count is even, so more than 8 means at least three
  // steps of Stay.
  EXPECT_GT(log.size(), 8u) << "stayed for several steps";
}

TEST_F(ContactTest, ColliderOnAChildAlsoReportsToItsBodysObject) {
  Ground();
  GameObject* body = engine.CreateObject("Body");
  body->transform.localPosition = {0, 2};
  body->AddComponent<Rigidbody2D>();
  GameObject* foot = engine.CreateObject("Foot", body);
  // Foot has no body of its own, so its collider belongs to the body on its parent. One touch is
  // then reported to both the collider's object and the body's object.
  foot->AddComponent<BoxCollider2D>();
  Record(body);
  Record(foot);
  Step(60);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Foot Enter:Ground"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Body Enter:Ground"), 1);
}

// Destroys its own object when it first touches something.
class SelfDestruct : public Component {
 public:
  int enters = 0;
  void OnCollisionEnter2D(const Collision2D&) override {
    ++enters;
    // Runs while the contact is being reported, so the engine has to cope with a side that asks to
    // be destroyed in the middle of its own callback.
    Engine::Get().Destroy(&gameObject());
  }
};

TEST_F(ContactTest, DestroyedMidContactGetsNoMoreCallbacksAndTheOtherSideNoDeadCollider) {
  GameObject* ground = Ground();
  GameObject* box = DynamicBox("Box", {0, 2});
  // Stands apart from Box and is never destroyed, to show that removing one contact leaves the
  // ground's others running.
  DynamicBox("Keeper", {3, 2});
  Record(ground);
  Record(box);
  Step(60);
  ASSERT_EQ(std::count(log.begin(), log.end(), "Ground Enter:Box"), 1);
  engine.Destroy(box);
  Step();  // its last frame still has a step with it
  // Cleared only after that extra step, because lines naming Box are still allowed in it.
  log.clear();
  Step(5);
  for (const std::string& s : log) EXPECT_EQ(s.find("Box"), std::string::npos) << s;
  EXPECT_GT(std::count(log.begin(), log.end(), "Ground Stay:Keeper"), 0) << "other pairs go on";

  // An object destroying itself inside its own Enter callback.
  GameObject* bomb = DynamicBox("Bomb", {6, 3});
  Ref<SelfDestruct> sd = bomb->AddComponent<SelfDestruct>();
  // A Ref turns false once its object is gone, whereas the raw pointer would dangle and could not
  // be tested.
  Ref<GameObject> bombRef = bomb;
  // Stops at the first step after which the component is gone, with 80 steps as the limit should
  // it never happen.
  for (int i = 0; i < 80 && sd; ++i) Step();
  EXPECT_FALSE(bombRef);
  // The ground hears of the touch even though the bomb destroys itself during it, but gets no Exit
  // for an object that no longer exists.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Ground Enter:Bomb"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Ground Exit:Bomb"), 0);
}

TEST_F(ContactTest, DeactivatingAnObjectEndsItsContacts) {
  GameObject* ground = Ground();
  GameObject* box = DynamicBox("Box", {0, 1});
  Record(ground);
  Step(30);
  log.clear();
  // Only the ground is recorded here, so exactly one Exit line is expected.
  box->SetActive(false);
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Ground Exit:Box"}));
  box->SetActive(true);
  Step(3);
  // Activating the object again starts a new contact with its own Enter; the log still holds the
  // earlier Exit, hence the count by name.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Ground Enter:Box"), 1);
}

TEST_F(ContactTest, AColliderOfManyFixturesRemovedInTheFrameThatMadeItLeavesTheOtherContactsAsTheyWere) {
  // Squares side by side: one fixture each, more than enough for the collider to pair the world's
  // new proxies before destroying them, and lying across where the box falls.
  std::vector<PolygonCollider2D::Path> squares;
  for (int i = 0; i < 600; ++i) {
    const float x = -15 + 0.05f * static_cast<float>(i);
    squares.push_back({{x, 1.0f}, {x + 0.04f, 1.0f}, {x + 0.04f, 1.04f}, {x, 1.04f}});
  }
  // The first round sets the standard without the strip, and the second must give the same result
  // with it. Had the strip stayed, the box would have come to rest on it near y 1.54 instead of
  // 0.5.
  for (bool removeAtOnce : {false, true}) {
    SCOPED_TRACE(removeAtOnce ? "removed in the frame that made it" : "never made");
    log.clear();
    GameObject* ground = Ground();
    GameObject* box = DynamicBox("Box", {0, 3});
    Record(ground);
    if (removeAtOnce) {
      GameObject* strip = engine.CreateObject("Strip");
      auto* polygon = strip->AddComponent<PolygonCollider2D>();
      ASSERT_TRUE(polygon->SetPaths(squares));
      ASSERT_EQ(polygon->shapeCount(), 600);
      // Disabled before any step has run, so the fixtures come and go without the simulation ever
      // moving on with them.
      polygon->SetEnabled(false);
      EXPECT_EQ(polygon->shapeCount(), 0);
    }
    Step(60);
    std::vector<std::string> changes;
    for (const std::string& line : log)
      if (line.find("Stay:") == std::string::npos) changes.push_back(line);
    EXPECT_EQ(changes, std::vector<std::string>{"Ground Enter:Box"});
    EXPECT_NEAR(box->transform.position().y, 0.5f, 0.05f) << "the box rests on the ground";
    // Removed at once, so that the next round doesn't start with a second ground and box still in
    // the world.
    engine.DestroyImmediate(ground);
    engine.DestroyImmediate(box);
  }
}

}  // namespace
