/*
 * Passes a limb sensor's first touch of something hard on to the JointBreak of PartToBreak by
 * setting its Break flag, which JointBreak::Update acts on. Broke keeps the sensor from asking
 * twice.
 */
#include "game/rider/PlayerJointCollider.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider2D.h"
#include "game/rider/JointBreak.h"

using namespace engine;

void PlayerJointCollider::Start() {
  if (!PartToBreak) PartToBreak = gameObject().parent();
}

void PlayerJointCollider::OnTriggerEnter2D(Collider2D& other) {
  if (Broke) return;
  const GameObject& o = other.gameObject();
  bool hard = o.layer == layers::kCollidable || o.layer == layers::kSpikesBall || o.layer == layers::kLine ||
              o.CompareTag("Scooter");
  if (!hard) return;
  Broke = true;
  // Tried again here in case the reference is still empty, or has become so since Start.
  if (!PartToBreak) PartToBreak = gameObject().parent();
  if (PartToBreak)
    if (auto* jb = PartToBreak->GetComponent<JointBreak>()) jb->Break = true;
}

ENGINE_REGISTER_COMPONENT(PlayerJointCollider, [](FieldTable<PlayerJointCollider>& t) {
  t.Field("PartToBreak", &PlayerJointCollider::PartToBreak);
});
