/*
 * Acts only on the object named "pHead"; each flag is cleared when used, so once both are spent an
 * entry just clears the head's constraints again.
 */
#include "game/level/TheFinalLevel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/rider/BallShooter.h"

using namespace engine;

void TheFinalLevel::OnTriggerEnter2D(Collider2D& other) {
  if (other.gameObject().name != "pHead") return;
  if (Ragdoll)
    if (GameObject* head = Ragdoll->FindChild("rHead"))
      if (auto* body = head->GetComponent<Rigidbody2D>()) body->ClearConstraints();
  // With both flags set, the first entry throws the ragdoll and the second starts the shooter.
  // Part2 is used up even when Ragdoll is unset.
  if (Part2) {
    if (Ragdoll)
      for (size_t i = 0; i < Ragdoll->childCount(); ++i)
        if (auto* body = Ragdoll->GetChild(i)->GetComponent<Rigidbody2D>()) body->AddForce(AddForce, ForceMode2D::Impulse);
    Part2 = false;
  } else if (Part3) {
    if (BallShooter) BallShooter->StartShooting();
    Part3 = false;
  }
}

ENGINE_REGISTER_COMPONENT(TheFinalLevel, [](FieldTable<TheFinalLevel>& t) {
  t.Field("Part2", &TheFinalLevel::Part2)
      .Field("Part3", &TheFinalLevel::Part3)
      .Field("AddForce", &TheFinalLevel::AddForce)
      .Field("Ragdoll", &TheFinalLevel::Ragdoll)
      .Field("BallShooter", &TheFinalLevel::BallShooter);
});
