/*
 * Plays short scenes in a headless engine to check what spikes, balls, shooters and pickups do to
 * body parts, to the level's ink and to the saved record. A test sets up a scene through
 * LevelWorld, places templates or hand-built objects in it, changes their values before any frame
 * runs, then advances frames and reads the components back. The Hazards tests start from a level
 * that is already set up, while the pickup test places its pickups first and creates the level
 * controller last. Objects that appear or vanish are followed by counting names in the running
 * engine.
 */
#include <gtest/gtest.h>

#include "LevelWorld.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/core/Prefs.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/audio/SoundManager.h"
#include "game/core/LevelUI.h"
#include "game/progress/Catalogues.h"
#include "game/progress/ShopManager.h"
#include "game/progress/StoredKeys.h"
#include "game/rider/Ball.h"
#include "game/rider/BallShooter.h"
#include "engine/core/Log.h"
#include "game/rider/ColorPickup.h"
#include "game/rider/JointBreak.h"
#include "game/rider/MaterialPickup.h"
#include "game/rider/Spikes.h"

using namespace engine;
using leveltest::LevelWorld;

namespace {

// Matches the whole name, each hit adding 1, so counting "MaterialPickup1" would not pick up
// "MaterialPickup12".
int CountNamed(const std::string& name) {
  int n = 0;
  Engine::Get().ForEachObject([&](GameObject& o) { n += o.name == name; });
  return n;
}

TEST(Prefabs, EveryHazardAndPickupTemplateLoads) {
  leveltest::DataDir data;
  LevelWorld world(data.path);
  // LoadPrefab reports the loader's error and hands back an empty prefab on failure, so one bad
  // template does not keep the rest of the list from being tried.
  for (const char* p : {"prefabs/Finish.json", "prefabs/FinishParticles.json", "prefabs/Spikes.json", "prefabs/SpikesBall.json",
                        "prefabs/BallShooter.json", "prefabs/MaterialPickup.json", "prefabs/ColorPickup.json",
                        "prefabs/TargetArrow.json", "prefabs/SlowMoZone.json"})
    EXPECT_TRUE(leveltest::LoadPrefab(p).valid()) << p;
}

// What follows the prefix must be a number and nothing else: "12" gives 12, while an empty rest,
// "X" and "1 (1)" give no index. The last case shows that leading digits alone are not enough.
TEST(MaterialPickupName, TheIndexFollowsTheFourteenLetters) {
  EXPECT_EQ(MaterialPickup::IndexFromName("MaterialPickup0"), 0);
  EXPECT_EQ(MaterialPickup::IndexFromName("MaterialPickup12"), 12);
  EXPECT_FALSE(MaterialPickup::IndexFromName("MaterialPickup"));
  EXPECT_FALSE(MaterialPickup::IndexFromName("MaterialPickupX"));
  EXPECT_FALSE(MaterialPickup::IndexFromName("MaterialPickup1 (1)"));
}

class Hazards : public ::testing::Test {
 protected:
  void SetUp() override {
    world.NewScene();
    lm = world.MakeLevel();
  }
  // Must stay above `world`: members are built in order, so the path exists when the engine asks
  // for it, and destroyed in reverse, so the engine is gone before the folder object.
  leveltest::DataDir data;
  LevelWorld world{data.path};
  LevelManager* lm = nullptr;
};

TEST_F(Hazards, AFastPartIsStoppedThenPinnedOnTheSpikes) {
  GameObject* spikes = Instantiate(leveltest::LoadPrefab("prefabs/Spikes.json"), Vector3(0, 0, 0));
  ASSERT_NE(spikes, nullptr);
  GameObject* part = world.Body("pBottomLeg1", {-3, 0}, "Player", layers::kPlayer, {15, 0});
  auto* body = part->GetComponent<Rigidbody2D>();
  // Ends on the first frame in which the speed has dropped. The two checks below need that exact
  // moment, after the stop but before the pinning, which three more frames bring about.
  ASSERT_TRUE(world.FramesUntil([&] { return body->speed() < 15; }, 60));
  EXPECT_LT(body->speed(), 1.0f) << "stopped dead on the first touch";
  EXPECT_NE(body->constraints(), RigidbodyConstraints2D::FreezeAll) << "not pinned while it was fast";
  world.Frames(3);
  EXPECT_EQ(body->constraints(), RigidbodyConstraints2D::FreezeAll);
  EXPECT_TRUE(part->GetComponents<Collider2D>().empty()) << "its colliders are gone";
  EXPECT_NE(part->FindChild("Spikes_BloodParticles"), nullptr);
  EXPECT_EQ(gametest::EffectsPlayed("SpikesSFX"), 1);
}

TEST_F(Hazards, MovingSpikesOnlyBleedAndTheSoundHasACooldown) {
  GameObject* spikes = Instantiate(leveltest::LoadPrefab("prefabs/Spikes.json"), Vector3(0, 0, 0));
  // Set before the first frame, so the first contact already sees moving spikes.
  spikes->GetComponent<Spikes>()->MovingSpikes = true;
  GameObject* a = world.Body("pTopArm1", {-1.2f, 0}, "Player", layers::kPlayer, {1, 0});
  world.Body("pTopArm2", {1.2f, 0}, "Player", layers::kPlayer, {-1, 0});
  world.Frames(3);
  EXPECT_EQ(gametest::EffectsPlayed("SpikesSFX"), 1) << "two parts in the same 0.1 s: one sound";
  EXPECT_NE(a->GetComponent<Rigidbody2D>()->constraints(), RigidbodyConstraints2D::FreezeAll);
  // The part keeps its starting speed of 1, so touching moving spikes neither stops nor slows it.
  EXPECT_NEAR(a->GetComponent<Rigidbody2D>()->velocity().x, 1, 1e-3f);
}

// The trigger reaches 1 from the origin and the parts, of radius 0.5, sit at -0.8 and 0.8. Both
// overlap it from the start, yet lie 0.6 apart and never push each other.
TEST_F(Hazards, ABallBreaksOnlyTheFirstPartItTouches) {
  world.Object("Ball", {0, 0}, [](GameObject& o) {
    o.AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    auto* trigger = o.AddComponent<CircleCollider2D>();
    trigger->SetRadius(1);
    trigger->SetTrigger(true);
    o.AddComponent<Ball>();
  }, "Untagged", layers::kSpikesBall);
  JointBreak* first = nullptr;
  JointBreak* second = nullptr;
  // `out` points at `first` or `second`, so each pass of the loop fills in one of them.
  for (auto [name, at, out] : {std::tuple{"pBottomArm1", Vector2(-0.8f, 0), &first}, std::tuple{"pBottomArm2", Vector2(0.8f, 0), &second}})
    *out = world.Object(name, at, [](GameObject& o) {
      o.AddComponent<Rigidbody2D>()->SetGravityScale(0);
      o.AddComponent<CircleCollider2D>()->SetRadius(0.5f);
      o.AddComponent<JointBreak>();
    }, "Player", layers::kPlayer)->GetComponent<JointBreak>();
  world.Frames(5);
  // Comparing the two flags accepts either part as the one hit, since which contact is handled
  // first is not part of the rule.
  EXPECT_NE(first->Break, second->Break) << "exactly one part is hit";
}

// Without a shot at the start, the first one comes after the delay plus one full interval: 2 + 3 =
// 5 seconds, then 8 and 11.
TEST_F(Hazards, AShooterFiresFiveSecondsAfterPlayThenEveryThreeSeconds) {
  GameObject* shooterObject = Instantiate(leveltest::LoadPrefab("prefabs/BallShooter.json"), Vector3(0, 20, 0));
  auto* shooter = shooterObject->GetComponent<BallShooter>();
  shooter->StartDelay = 2;
  shooter->ShootAtStart = false;
  shooter->ShootBallEvery_Seconds = 3;
  world.Frames();
  world.hub()->_lui->Play();
  float play = Time::time();
  std::vector<float> shots;
  int seen = 0;
  world.FramesUntil([&] {
    int now = CountNamed("SpikesBall");
    if (now > seen) shots.push_back(Time::time() - play);
    // Updated even when the count falls, so after a ball disappears the next one still shows as a
    // rise.
    seen = now;
    return shots.size() >= 3;
  }, 1200);
  // Stops the test if the frame limit ran out first, because the lines below index three entries.
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_NEAR(shots[0], 5, 0.02f);
  EXPECT_NEAR(shots[1], 8, 0.02f);
  EXPECT_NEAR(shots[2], 11, 0.02f);
}

TEST_F(Hazards, AFiredBallLeavesAlongTheShooterWithItsColourAndScale) {
  GameObject* shooterObject = Instantiate(leveltest::LoadPrefab("prefabs/BallShooter.json"), Vector3(0, 20, 0), 90);
  shooterObject->transform.localScale = Vector3(1.5f, 1.5f, 1);
  auto* shooter = shooterObject->GetComponent<BallShooter>();
  shooter->BallColor = Color{1, 0, 0, 255};
  // Fired directly with no frame run afterwards, so position and velocity are read before physics
  // can move the ball.
  GameObject* ball = shooter->FireBall();
  ASSERT_NE(ball, nullptr);
  Vector2 at = ball->transform.position();
  // Goes through the shooter's own transform, so the expected point includes both the 90 degree
  // turn and the 1.5 scale.
  Vector2 expected = shooterObject->transform.TransformPoint(shooter->SpawnPoint);
  EXPECT_NEAR(at.x, expected.x, 1e-3f);
  EXPECT_NEAR(at.y, expected.y, 1e-3f);
  EXPECT_NEAR(ball->transform.localScale.x, 1.0f, 1e-5f);
  auto* body = ball->GetComponent<Rigidbody2D>();
  // An impulse changes velocity by impulse divided by mass, so a heavier ball leaves more slowly.
  float speed = BallShooter::kLaunchImpulse * shooter->ForceMultiplier / body->mass();
  EXPECT_NEAR(body->velocity().x, 0, 1e-3f);
  EXPECT_NEAR(body->velocity().y, speed, 1e-2f) << "turned 90 degrees, the shooter's right is up";
  // The shooter's alpha of 255 is expected as 1 on the ball, and the colour sits on the sprite of
  // its first child.
  EXPECT_EQ(ball->GetChild(0)->GetComponent<SpriteRenderer>()->color, (Color{1, 0, 0, 1}));
  EXPECT_TRUE(shooter->DidShoot);
}

TEST(FinalLevelShooters, PlayLeavesTheLastLevelsShootersToItsScript) {
  leveltest::DataDir data;
  LevelWorld world(data.path);
  world.NewScene();
  world.MakeLevel({-100, -100}, {100, 100}, /*finalLevel=*/true);
  GameObject* shooterObject = Instantiate(leveltest::LoadPrefab("prefabs/BallShooter.json"), Vector3(0, 20, 0));
  // With a shot asked for at the start and no delay, a ball would be due well within the second
  // that is run below.
  shooterObject->GetComponent<BallShooter>()->ShootAtStart = true;
  shooterObject->GetComponent<BallShooter>()->StartDelay = 0;
  world.Frames();
  world.hub()->_lui->Play();
  world.GameSeconds(1);
  EXPECT_EQ(CountNamed("SpikesBall"), 0);
}

// Two ink pickups of 50 and a colour pickup in a level scene built twice: once to collect, once
// more after the game was closed and started again from the save files.
void BuildPickupLevel(LevelWorld& world, Prefab inkPrefab, Prefab colorPrefab) {
  world.NewScene();
  for (int i = 0; i < 2; ++i) {
    GameObject* pickup = Instantiate(inkPrefab, Vector3(10.0f + 10 * i, 0, 0));
    // The number in the name ties a pickup to its place in MaterialInfo: taking MaterialPickup0
    // turns {false, false} into {true, false}.
    pickup->name = "MaterialPickup" + std::to_string(i);
    pickup->GetComponent<MaterialPickup>()->MaterialAward = 50;
  }
  GameObject* colour = Instantiate(colorPrefab, Vector3(-10, 0, 0));
  colour->GetComponent<ColorPickup>()->ColorToUnlock = "purple3";
  // Comes last because the record is sized to the ink pickups found in the scene, so they must
  // exist before the controller sets itself up.
  world.MakeLevel();
}

TEST(Pickups, CollectedPickupsAreRecordedAndRestoredOnTheNextLoad) {
  leveltest::DataDir data;
  int defaultInk = 0;
  {
    // The inner block destroys this engine before the second one opens the same folder, so what
    // the second knows about the pickups comes from the saved data.
    LevelWorld world(data.path);
    Prefab ink = leveltest::LoadPrefab("prefabs/MaterialPickup.json"), colour = leveltest::LoadPrefab("prefabs/ColorPickup.json");
    BuildPickupLevel(world, ink, colour);
    LevelManager* lm = world.level();
    defaultInk = world.record().DefaultMaterial;
    EXPECT_EQ(world.record().MaterialInfo, (std::vector<bool>{false, false})) << "sized to the scene's ink pickups";
    EXPECT_EQ(lm->ink.stock(), defaultInk);
    world.hub()->_lui->Play();
    // The two bodies are placed right on the first ink pickup and the colour pickup. The second
    // ink pickup, at x = 20, stays untouched as the control.
    world.Body("pTORSO", {10, 0}, "Player", layers::kPlayer);
    world.Body("pHead", {-10, 0}, "Player", layers::kPlayer);
    log::Capture logged;
    ASSERT_TRUE(world.FramesUntil([&] { return CountNamed("MaterialPickup0") == 0 && CountNamed("ColorPickup") == 0; }, 300));
    EXPECT_FALSE(logged.Contains("too small at this scale")) << "the pickup's pictures shrink away, not its trigger";
    EXPECT_EQ(lm->Score, 50) << "no drawing here, so no leftover ink at Play: only the award";
    EXPECT_EQ(lm->ink.stock(), defaultInk + 50);
    EXPECT_EQ(world.record().MaterialInfo, (std::vector<bool>{true, false}));
    // Ink and colour pickups share this counter: one of each makes 2.
    EXPECT_EQ(world.record().ConfirmedPickups, 2);
    EXPECT_TRUE(world.hub()->_sm->ColorsData[Colors::GetColorIndexByName("purple3")]);
    EXPECT_EQ(gametest::EffectsPlayed("PickupSFX"), 2);
    EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kShowBadge), 1);
    EXPECT_EQ(CountNamed("MaterialPickup1"), 1);
  }
  LevelWorld world(data.path);
  Prefab ink = leveltest::LoadPrefab("prefabs/MaterialPickup.json"), colour = leveltest::LoadPrefab("prefabs/ColorPickup.json");
  BuildPickupLevel(world, ink, colour);
  world.Frames();
  // The award comes back from the record with no body in this scene to collect it, so the stock is
  // again the default plus 50.
  EXPECT_EQ(world.level()->ink.stock(), defaultInk + 50) << "the won ink is there for drawing";
  EXPECT_EQ(CountNamed("MaterialPickup0"), 0);
  EXPECT_EQ(CountNamed("MaterialPickup1"), 1);
  EXPECT_EQ(CountNamed("ColorPickup"), 0) << "an owned colour's pickup leaves";
  EXPECT_EQ(world.record().ConfirmedPickups, 2) << "restoring counts nothing twice";
}

}  // namespace
