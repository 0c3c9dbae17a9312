/*
 * Fires balls from a looping routine: each pass creates one from the chosen template, sets its
 * collision, colour and size, then launches it with a single impulse. DidShoot records the first
 * successful shot, and a routine started after that skips both opening waits.
 */
#include "game/rider/BallShooter.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {
// Brings each channel into 0..1, so the default alpha of 255 becomes 1.
Color Opaque(Color c) {
  auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  return {unit(c.r), unit(c.g), unit(c.b), unit(c.a)};
}
}  // namespace

Routine BallShooter::Shoot() {
  if (StartDelay > 0 && !DidShoot) co_await WaitForSeconds{StartDelay};
  // Adds to StartDelay: with a delay of 2 and a period of 3, the first ball comes at 5 seconds, or
  // at 2 with ShootAtStart.
  if (!ShootAtStart && !DidShoot) co_await WaitForSeconds{ShootBallEvery_Seconds};
  // The routine belongs to the shooter, so it ends when the shooter goes.
  while (true) {
    FireBall();
    co_await WaitForSeconds{ShootBallEvery_Seconds};
  }
}

void BallShooter::StartShooting() { StartRoutine(Shoot()); }

GameObject* BallShooter::FireBall() {
  // A bad index or empty template only skips this shot; DidShoot stays unchanged and the routine
  // tries again next period.
  if (BallNr < 0 || BallNr >= static_cast<int>(BallPrefabs.size()) || !BallPrefabs[BallNr].valid()) {
    log::Warning("ball shooter \"" + gameObject().Path() + "\" has no ball template " + std::to_string(BallNr));
    return nullptr;
  }
  Transform& self = transform();
  Vector2 at = self.TransformPoint(SpawnPoint);
  GameObject* ball = Instantiate(BallPrefabs[BallNr], Vector3(at.x, at.y, 0), self.rotation());
  if (!ball) return nullptr;
  auto* own = GetComponent<PolygonCollider2D>();
  auto* round = ball->GetComponent<CircleCollider2D>();
  // Keeps the new ball from colliding with the shooter's own polygon as it leaves.
  if (own && round) Physics2D::IgnoreCollision(*own, *round);
  if (ball->childCount() > 0)
    if (auto* picture = ball->GetChild(0)->GetComponent<SpriteRenderer>()) picture->color = Opaque(BallColor);
  // A shooter scaled to 1.5 fires balls at scale 1.
  ball->transform.localScale = self.localScale * (1.0f / 1.5f);
  if (auto* body = ball->GetComponent<Rigidbody2D>()) {
    // An impulse acts once, so the launch speed also depends on the ball's mass. A multiplier of
    // 0.5 gives 5000.
    body->AddForce(self.right() * (kLaunchImpulse * ForceMultiplier), ForceMode2D::Impulse);
    body->AddTorque(Torque, ForceMode2D::Impulse);
  }
  DidShoot = true;
  return ball;
}

Status BallShooter::Validate() const {
  // The negated test also rejects NaN, which a plain <= 0 would let through.
  if (!(ShootBallEvery_Seconds > 0)) return Status::Error("ShootBallEvery_Seconds must be above 0");
  if (StartDelay < 0) return Status::Error("StartDelay must not be negative");
  return Status::Ok();
}

ENGINE_REGISTER_COMPONENT(BallShooter, [](FieldTable<BallShooter>& t) {
  t.Field("BallPrefabs", &BallShooter::BallPrefabs, kRequired)
      .Field("BallNr", &BallShooter::BallNr)
      .Field("ShootAtStart", &BallShooter::ShootAtStart)
      .Field("StartDelay", &BallShooter::StartDelay)
      .Field("ShootBallEvery_Seconds", &BallShooter::ShootBallEvery_Seconds, kRequired)
      .Field("Torque", &BallShooter::Torque)
      .Field("ForceMultiplier", &BallShooter::ForceMultiplier)
      .Field("BallColor", &BallShooter::BallColor)
      .Field("SpawnPoint", &BallShooter::SpawnPoint)
      .Field("DidShoot", &BallShooter::DidShoot);
});
