// Ray casts and overlap queries with layer masks and triggers; ignore rules per pair and per layer.
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/physics/Physics2D.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace {

using namespace engine;
using physics_test::PhysicsFixture;

// The world has ground with its top at y = 0 and three boxes centred at y = 3: Player at x = 0,
// the trigger Zone at x = 5 and Hidden, on the ignore-raycast layer, at x = -5. None of them has a
// Rigidbody2D, and the queries run without a Step.
class QueryTest : public PhysicsFixture {
 protected:
  QueryTest() {
    Ground({0, -0.5f}, {40, 1}, layers::kLine);
    GameObject* player = engine.CreateObject("Player");
    player->layer = layers::kPlayer;
    player->transform.localPosition = {0, 3};
    player->AddComponent<BoxCollider2D>();
    GameObject* zone = engine.CreateObject("Zone");
    zone->transform.localPosition = {5, 3};
    zone->AddComponent<BoxCollider2D>()->SetTrigger(true);
    GameObject* hidden = engine.CreateObject("Hidden");
    hidden->layer = layers::kIgnoreRaycast;
    hidden->transform.localPosition = {-5, 3};
    hidden->AddComponent<BoxCollider2D>();
  }
  // A miss converts to false, so the collider is read only after a real hit.
  static std::string NameOf(const RaycastHit2D& hit) { return hit ? hit.collider->gameObject().name : "nothing"; }
};

TEST_F(QueryTest, RaysHonourLayerMasksTriggersAndLength) {
  struct Case {
    Vector2 origin, direction;
    float distance;
    unsigned mask;
    const char* expected;
  };
  // Ignore-raycast has to be cleared by hand here, because inverting the Player mask alone would
  // switch that layer on.
  const unsigned notPlayer = ~layers::Mask(layers::kPlayer) & ~layers::Mask(layers::kIgnoreRaycast);
  // The rays start at y = 10 and the box tops are at 3.5, so the first contact is 6.5 away: a
  // length of 5 misses and 7 hits. The last rows cover a direction that is not unit length, a ray
  // pointing away from everything and a zero direction, which must report no hit.
  const Case cases[] = {
      {{0, 10}, {0, -1}, Physics2D::kInfinity, Physics2D::kDefaultRaycastLayers, "Player"},
      {{0, 10}, {0, -1}, Physics2D::kInfinity, notPlayer, "Ground"},
      {{0, 10}, {0, -1}, 5, Physics2D::kDefaultRaycastLayers, "nothing"},  // stops short of the box top at 3.5
      {{0, 10}, {0, -1}, 7, Physics2D::kDefaultRaycastLayers, "Player"},
      {{5, 10}, {0, -1}, Physics2D::kInfinity, Physics2D::kDefaultRaycastLayers, "Zone"},
      {{-5, 10}, {0, -1}, Physics2D::kInfinity, Physics2D::kDefaultRaycastLayers, "Ground"},
      {{-5, 10}, {0, -1}, Physics2D::kInfinity, layers::kAll, "Hidden"},
      {{0, 10}, {0, -7}, Physics2D::kInfinity, layers::Mask(layers::kLine), "Ground"},  // direction not unit
      {{0, 10}, {0, 1}, Physics2D::kInfinity, layers::kAll, "nothing"},
      {{0, 10}, {0, 0}, 10, layers::kAll, "nothing"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NameOf(Physics2D::Raycast(c.origin, c.direction, c.distance, c.mask)), c.expected)
        << c.origin.x << "," << c.origin.y << " mask " << std::hex << c.mask;
}

TEST_F(QueryTest, HitReportsPointNormalDistanceAndBody) {
  // Placed at x = 10, clear of the fixture's boxes. No Step follows, so the body has not begun to
  // fall when the ray is cast.
  GameObject* mover = DynamicBox("Mover", {10, 3});
  RaycastHit2D hit = Physics2D::Raycast({10, 10}, {0, -1}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.rigidbody, mover->GetComponent<Rigidbody2D>());
  EXPECT_NEAR(hit.point.y, 3.5f, 0.02f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  EXPECT_NEAR(hit.distance, 6.5f, 0.02f);
  // The fraction is the share of the ray's length used up at the hit: 6.5 / 20 = 0.325.
  EXPECT_NEAR(hit.fraction, 6.5f / 20, 1e-3f);
  EXPECT_EQ(hit.transform(), &mover->transform);
}

// The flag is changed between queries with no Step, so it must act on the very next call. With
// triggers left out, the ray goes through Zone and reaches the ground below.
TEST_F(QueryTest, TriggersCanBeLeftOutOfQueries) {
  module->queriesHitTriggers = false;
  EXPECT_EQ(NameOf(Physics2D::Raycast({5, 10}, {0, -1})), "Ground");
  EXPECT_EQ(Physics2D::OverlapPoint({5, 3}), nullptr);
  module->queriesHitTriggers = true;
  ASSERT_NE(Physics2D::OverlapPoint({5, 3}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({5, 3})->gameObject().name, "Zone");
}

TEST_F(QueryTest, OverlapsFindCollidersByPointAndCircle) {
  // Asserted first, because the next line dereferences the result.
  ASSERT_NE(Physics2D::OverlapPoint({0.2f, 3.2f}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 3.2f})->gameObject().name, "Player");
  EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 3.2f}, layers::Mask(layers::kLine)), nullptr);
  // x = 2.5 is in the open space between Player, which ends at 0.5, and Zone, which begins at 4.5.
  EXPECT_EQ(Physics2D::OverlapPoint({2.5f, 3}), nullptr);
  // The circle reaches left to 1.6 - 1.2 = 0.4, just past Player's side at 0.5, although its
  // centre is outside the box.
  ASSERT_NE(Physics2D::OverlapCircle({1.6f, 3}, 1.2f, layers::Mask(layers::kPlayer)), nullptr);
  EXPECT_EQ(Physics2D::OverlapCircle({2.5f, 3}, 0.5f), nullptr);
}

// Solid is the control: the same box on the same ground without the ignore rule, so it must come
// to rest at half its height, 0.5.
TEST_F(PhysicsFixture, IgnoreCollisionLetsOnePairPassThrough) {
  GameObject* ground = Ground();
  GameObject* ghost = DynamicBox("Ghost", {0, 2});
  GameObject* solid = DynamicBox("Solid", {3, 2});
  auto* groundCollider = ground->GetComponent<Collider2D>();
  Physics2D::IgnoreCollision(*ghost->GetComponent<Collider2D>(), *groundCollider);
  // Asked with the colliders in the opposite order to the call above; the rule must hold both
  // ways.
  EXPECT_TRUE(Physics2D::GetIgnoreCollision(*groundCollider, *ghost->GetComponent<Collider2D>()));
  Step(60);
  EXPECT_LT(ghost->transform.position().y, -3.0f);
  EXPECT_NEAR(solid->transform.position().y, 0.5f, 0.05f);
  // Ignoring a pair that already touches ends their contact.
  Physics2D::IgnoreCollision(*solid->GetComponent<Collider2D>(), *groundCollider);
  // Solid was at rest, so it can get below -0.5 only if the existing contact is dropped and the
  // body starts moving again.
  Step(30);
  EXPECT_LT(solid->transform.position().y, -0.5f);
}

// Two rules are set: balls ignore each other, and balls ignore the Line layer. The second ground,
// on the default layer with its top at -10, catches both boxes.
TEST_F(PhysicsFixture, IgnoreLayerCollisionWorksBetweenLayersAndWithinOne) {
  constexpr int kBalls = layers::kSpikesBall;
  Physics2D::IgnoreLayerCollision(kBalls, kBalls);
  Physics2D::IgnoreLayerCollision(kBalls, layers::kLine);
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(layers::kLine, kBalls));
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(kBalls, layers::kPlayer));
  Ground({0, -0.5f}, {40, 1}, layers::kLine);
  Ground({0, -10.5f}, {40, 1}, layers::kDefault);
  GameObject* lower = DynamicBox("Lower", {0, 1}, {1, 1}, kBalls);
  GameObject* upper = DynamicBox("Upper", {0, 2.5f}, {1, 1}, kBalls);
  // Both boxes share the same x, so without the rule inside the layer Upper would settle on Lower
  // at about -8.5. Ending together at -9.5 shows that they overlap.
  Step(100);
  EXPECT_NEAR(lower->transform.position().y, -9.5f, 0.1f) << "passed the Line ground";
  EXPECT_NEAR(upper->transform.position().y, -9.5f, 0.1f) << "passed through the other ball";
  // Passing false lifts the rule again.
  Physics2D::IgnoreLayerCollision(kBalls, kBalls, false);
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(kBalls, kBalls));
}

}  // namespace
