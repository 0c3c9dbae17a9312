/*
 * At start this switches off physics contacts between one collider and a list of others, then
 * turns the contact callbacks into one flag, BodyColliding, on the rider controller.
 * Movement::Update zeroes its trick clocks while that flag is set.
 */
#include "game/rider/IgnoreCollision.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "game/core/GameManager.h"
#include "game/rider/Movement.h"

using namespace engine;

void IgnoreCollision::Start() {
  _gm = GameManager::gm;
  Ragdoll = gameObject().layer == layers::kRagdoll;
  if (!OriginCollider) OriginCollider = GetComponent<Collider2D>();
  if (!OriginCollider) return;
  for (const auto& other : CollidersToIgnore)
    if (other) Physics2D::IgnoreCollision(*OriginCollider, *other);
}

void IgnoreCollision::SetBodyColliding(const Collision2D& c, bool touching) {
  // Ragdoll parts do not report, and contacts with objects on the player layer are dropped, so
  // rider parts touching each other do not count.
  if (Ragdoll || !gameObject().CompareTag("Player") || !c.gameObject || c.gameObject->layer == layers::kPlayer) return;
  if (_gm && _gm->_m) _gm->_m->BodyColliding = touching;
}

void IgnoreCollision::OnCollisionEnter2D(const Collision2D& c) { SetBodyColliding(c, true); }
// The parts share one flag, so when one part's exit clears it, another part still touching sets it
// again here.
void IgnoreCollision::OnCollisionStay2D(const Collision2D& c) { SetBodyColliding(c, true); }
void IgnoreCollision::OnCollisionExit2D(const Collision2D& c) { SetBodyColliding(c, false); }

ENGINE_REGISTER_COMPONENT(IgnoreCollision, [](FieldTable<IgnoreCollision>& t) {
  t.Field("OriginCollider", &IgnoreCollision::OriginCollider).Field("CollidersToIgnore", &IgnoreCollision::CollidersToIgnore);
});
