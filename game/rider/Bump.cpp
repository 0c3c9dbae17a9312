/*
 * Takes the object's role from its tag, then filters each collision by speed, by the Hit latch and
 * by what was struck before playing a sound. Contacts within the rider assembly stay silent until
 * the part concerned has come off.
 */
#include "game/rider/Bump.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collision2D.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/rider/JointBreak.h"
#include "game/rider/Movement.h"
#include "game/rider/WheelBreak.h"

using namespace engine;

void Bump::Start() {
  _gm = GameManager::gm;
  const std::string& tag = gameObject().tag;
  Type = tag == "Player" || tag == "Scooter" || tag == "Wheel" ? tag : "";
  jb = GetComponent<JointBreak>();
}

bool Bump::ShouldSound(const GameObject& other) const {
  if (Type == "Player" && jb && jb->Detached) return true;
  if (Type == "Scooter" && _gm && _gm->_m && _gm->_m->Dismounted) return true;
  // A wheel finds its break state on a sibling named after it plus "JointCollider"; once broken it
  // sounds against anything but the start.
  if (Type == "Wheel" && !other.CompareTag("Start"))
    if (GameObject* parent = gameObject().parent())
      if (GameObject* sensor = parent->FindChild(gameObject().name + "JointCollider"))
        if (auto* wb = sensor->GetComponent<WheelBreak>(); wb && wb->Broke) return true;
  bool ownAssembly = other.CompareTag("Player") || other.CompareTag("Scooter") || other.CompareTag("Wheel");
  return !ownAssembly && !(Type == "Wheel" && other.CompareTag("Start"));
}

void Bump::OnCollisionEnter2D(const Collision2D& c) {
  float v = c.relativeVelocity.Magnitude();
  if (v <= 10 || Hit || !c.gameObject || !ShouldSound(*c.gameObject)) return;
  SoundManager* sounds = _gm ? _gm->_som.get() : nullptr;
  if (sounds) {
    // Volume grows from 0 at speed 10: a rider part reaches about 1 at 40, the others at 100.
    if (Type == "Player") sounds->PlayBumpSfx((v - 10) * 0.03333f);
    else sounds->PlayColSfx((v - 10) * 0.01111f);
  }
  LastCol = c.contactId;
  Hit = true;
}

void Bump::OnCollisionExit2D(const Collision2D& c) {
  // Matching the contact id stops the end of some other contact from re-arming the sound.
  if (Type == "Player" && LastCol != 0 && c.contactId == LastCol) {
    LastCol = 0;
    Hit = false;
  }
}

ENGINE_REGISTER_COMPONENT(Bump, nullptr);
