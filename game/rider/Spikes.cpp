/*
 * Handles contact through one routine, Impale, called on entry and again on every stay report, so
 * a part stopped by one call can be pinned by a later one. A named blood object under the part
 * records that it is already bleeding, while CantPlaySfx limits the sound for the whole spike
 * object.
 */
#include "game/rider/Spikes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"

using namespace engine;

namespace {
constexpr char kBloodName[] = "Spikes_BloodParticles";
}

void Spikes::Start() { _gm = GameManager::gm; }

void Spikes::OnTriggerEnter2D(Collider2D& other) { Impale(other); }
void Spikes::OnTriggerStay2D(Collider2D& other) { Impale(other); }

void Spikes::Impale(Collider2D& other) {
  Rigidbody2D* body = other.attachedRigidbody();
  GameObject& part = other.gameObject();
  if (!body || !(part.CompareTag("Player") || part.CompareTag("Ragdoll"))) return;

  // The blood child is the marker against repeats: while it exists the part gets no second burst,
  // and once its lifetime ends a part still in contact can bleed again.
  if (!part.FindChild(kBloodName)) {
    // The ray finds where the spike meets the part's outline, on the part's own layer.
    auto layer = layers::FromName(part.tag);
    Vector2 from = transform().position();
    Vector2 toward = Vector2(part.transform.position()) - from;
    if (layer)
      if (RaycastHit2D hit = Physics2D::Raycast(from, toward, Physics2D::kInfinity, layers::Mask(*layer)))
        SpawnBloodParticles(part, hit.point);
  }

  if (MovingSpikes) return;
  // A part arriving at speed 14 has its velocity zeroed; the next report that finds it at 10 or
  // less freezes it and removes its colliders.
  if (body->speed() <= kHoldSpeed) {
    body->FreezeAll();
    for (Collider2D* c : part.GetComponents<Collider2D>()) Engine::Get().Destroy(c);
  } else {
    body->SetVelocity({0, 0});
  }
}

// The sound comes before the prefab check, so it plays even with no blood prefab set.
void Spikes::SpawnBloodParticles(GameObject& other, Vector2 spawnPos) {
  if (!CantPlaySfx) {
    if (_gm && _gm->_som) _gm->_som->PlaySfx("SpikesSFX");
    StartRoutine(ResetSFX(kSfxCooldown));
  }
  if (!BloodParticles.valid()) return;
  // Parented to the struck part, which is where Impale looks for it by name.
  GameObject* blood = Instantiate(BloodParticles, Vector3(spawnPos.x, spawnPos.y, 0), transform().rotation(), &other);
  if (!blood) return;
  blood->name = kBloodName;
  Engine::Get().Destroy(blood, kBloodLifetime);
}

Routine Spikes::ResetSFX(float time) {
  CantPlaySfx = true;
  co_await WaitForSeconds{time};
  CantPlaySfx = false;
}

ENGINE_REGISTER_COMPONENT(Spikes, [](FieldTable<Spikes>& t) {
  t.Field("BloodParticles", &Spikes::BloodParticles).Field("MovingSpikes", &Spikes::MovingSpikes);
});
