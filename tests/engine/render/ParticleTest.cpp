/*
 * Drives ParticleSystem by hand and through engine frames, and checks particle positions,
 * velocities, colours and counts. Most tests take a quiet system from Emitter, change a few
 * fields, call Emit and then step time with Simulate or RunFrame. The fields are set before Emit
 * because a particle's starting velocity is settled at that moment. The pausing test instead lets
 * the system play its own burst, since it is about frames and the time scale.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;
using engine::testing::TestEngine;

namespace {
constexpr double kFrame = 1.0 / 60.0;

// Turning playOnAwake off leaves Emit as the only source of particles, so the tests can count them
// exactly. The position away from the origin shows whether particles start at the object.
ParticleSystem* Emitter(TestEngine& t, std::uint32_t seed) {
  auto* ps = t.Add<ParticleSystem>("Burst", {1, 2});
  ps->playOnAwake = false;
  ps->seed = seed;
  ps->startLifetime = 2;
  ps->gravityModifier = 1;
  return ps;
}

TEST(ParticleSystem, SameSeedSameParticles) {
  TestEngine t;
  ParticleSystem* a = Emitter(t, 7);
  ParticleSystem* b = Emitter(t, 7);
  ParticleSystem* c = Emitter(t, 8);
  for (auto* ps : {a, b, c}) ps->Emit(30);
  for (int f = 0; f < 20; ++f) t.engine->RunFrame(kFrame);
  // A second emission after some frames checks that the random sequence also continues alike, not
  // just that it starts alike.
  for (auto* ps : {a, b, c}) ps->Emit(10);
  for (int f = 0; f < 20; ++f) t.engine->RunFrame(kFrame);
  // Forty frames last about 0.67 seconds, well inside the two-second lifetime, so all 30 + 10
  // particles are still there.
  ASSERT_EQ(a->particleCount(), 40);
  ASSERT_EQ(b->particleCount(), 40);
  bool anyDifferent = false;
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
    anyDifferent |= !(a->particles()[i].position == c->particles()[i].position);
  }
  EXPECT_TRUE(anyDifferent);
}

TEST(ParticleSystem, ColourRunsOverLifeAndParticlesDie) {
  TestEngine t;
  ParticleSystem* ps = Emitter(t, 1);
  ps->startLifetime = 1;
  ps->startColor = {1, 0, 0, 1};
  ps->endColor = {0, 0, 1, 0};
  ps->Emit(5);
  EXPECT_EQ(ps->ColorOf(ps->particles()[0]), ps->startColor);
  ps->Simulate(0.5f);
  Color half = ps->ColorOf(ps->particles()[0]);
  EXPECT_NEAR(half.r, 0.5f, 1e-5f);
  EXPECT_NEAR(half.b, 0.5f, 1e-5f);
  EXPECT_NEAR(half.a, 0.5f, 1e-5f);
  // The age is now 0.99 of a one-second life, so all five remain. The next 0.02 takes it to 1.01
  // and removes them.
  ps->Simulate(0.49f);
  EXPECT_EQ(ps->particleCount(), 5);
  ps->Simulate(0.02f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
}

TEST(ParticleSystem, FollowsSpreadSpeedAndGravity) {
  TestEngine t;
  ParticleSystem* ps = Emitter(t, 3);
  ps->transform().localRotation = -90;  // up now points along +x
  ps->spreadAngle = 0;
  ps->speedVariation = 0;
  ps->startSpeed = 4;
  ps->gravityModifier = 2;
  ps->Emit(3);
  for (const Particle& p : ps->particles()) {
    EXPECT_NEAR(p.velocity.x, 4, 1e-4f);
    EXPECT_NEAR(p.velocity.y, 0, 1e-4f);
    EXPECT_EQ(p.position, Vector2(1, 2));
  }
  ps->Simulate(0.5f);
  // Gravity is doubled and acts for half a second: -9.81 * 2 * 0.5 = -9.81. It does not touch x,
  // which moves 4 * 0.5 = 2 from its start at 1.
  EXPECT_NEAR(ps->particles()[0].velocity.y, -9.81f * 2 * 0.5f, 1e-4f);
  EXPECT_NEAR(ps->particles()[0].position.x, 1 + 4 * 0.5f, 1e-4f);
}

TEST(ParticleSystem, SpreadKeepsDirectionsInsideTheCone) {
  TestEngine t;
  ParticleSystem* ps = Emitter(t, 11);
  ps->spreadAngle = 60;
  ps->Emit(200);
  for (const Particle& p : ps->particles()) {
    float angle = std::atan2(p.velocity.y, p.velocity.x) * kRad2Deg;
    // The spread is the whole angle of the cone, centred on up at 90 degrees, so 60 allows 30
    // degrees to either side.
    EXPECT_GE(angle, 60 - 1e-3f);
    EXPECT_LE(angle, 120 + 1e-3f);
    float speed = p.velocity.Magnitude();
    // Variation only slows particles down: startSpeed is the upper limit, not the middle of the
    // range.
    EXPECT_GE(speed, ps->startSpeed * (1 - ps->speedVariation) - 1e-4f);
    EXPECT_LE(speed, ps->startSpeed + 1e-4f);
  }
}

TEST(ParticleSystem, PausesWithTimeScaleZeroAndCapsItsCount) {
  TestEngine t;
  auto* ps = t.Add<ParticleSystem>("Burst");
  ps->burstCount = 8;
  ps->maxParticles = 10;
  t.engine->RunFrame(kFrame);  // plays its burst at Start
  ASSERT_EQ(ps->particleCount(), 8);
  // A second burst of 8 would make 16, so the limit of 10 cuts it to two new particles.
  ps->Play();
  EXPECT_EQ(ps->particleCount(), 10);
  // This has to be a copy, because the later frames change the system's own list.
  std::vector<Particle> before = ps->particles();
  Time::SetTimeScale(0);
  for (int f = 0; f < 30; ++f) t.engine->RunFrame(kFrame);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(ps->particles()[i].position, before[i].position);
  Time::SetTimeScale(1);
  t.engine->RunFrame(kFrame);
  EXPECT_FALSE(ps->particles()[0].position == before[0].position);
}

}  // namespace
