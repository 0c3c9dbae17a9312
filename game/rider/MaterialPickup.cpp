/*
 * Gives a pickup's award once, on the first touch by an object tagged Player. Start reads the
 * index from the object's name, and PickUp uses it to set the matching flag in the level record
 * before saving the levels. The routine then waits for the pickup animation to end and destroys
 * the object.
 */
#include "game/rider/MaterialPickup.h"

#include <charconv>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Animator.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"
#include "game/level/LevelManager.h"
#include "game/level/LevelRecord.h"
#include "game/progress/LevelsManager.h"

using namespace engine;

std::optional<int> MaterialPickup::IndexFromName(std::string_view name) {
  if (name.size() <= kNamePrefix.size()) return std::nullopt;
  std::string_view digits = name.substr(kNamePrefix.size());
  int index = -1;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  // The whole rest of the name must be a number: "MaterialPickup12" gives 12, while
  // "MaterialPickup1a" stops early at the "a" and "MaterialPickup-1" is negative, so both give
  // nothing.
  if (error != std::errc() || end != digits.data() + digits.size() || index < 0) return std::nullopt;
  return index;
}

void MaterialPickup::Start() {
  _gm = GameManager::gm;
  _anim = GetComponent<Animator>();
  if (auto index = IndexFromName(gameObject().name)) MaterialObjectIndex = *index;
  else log::Warning("ink pickup \"" + gameObject().name + "\" does not end in its index");
}

void MaterialPickup::OnTriggerEnter2D(Collider2D& other) {
  if (PickedUp || !other.gameObject().CompareTag("Player")) return;
  PickedUp = true;
  StartRoutine(PickUp());
}

Routine MaterialPickup::PickUp() {
  if (_gm) {
    if (LevelManager* lm = _gm->_lm.get()) {
      lm->ink.Add(MaterialAward);
      lm->Score += MaterialAward;
    }
    if (_gm->_lui) _gm->_lui->RefreshScore(false);
    if (Level* level = CurrentLevelRecord()) {
      // MaterialObjectIndex stays -1 when the name held no index, so this range test covers that
      // case too. The pickup is still counted below.
      if (MaterialObjectIndex >= 0 && MaterialObjectIndex < static_cast<int>(level->MaterialInfo.size()))
        level->MaterialInfo[MaterialObjectIndex] = true;
      else
        log::Warning("ink pickup \"" + gameObject().name + "\" has no flag in the level record");
      ++level->ConfirmedPickups;
    }
    // Saved after the flag and count are set and before the waits, so the record does not depend
    // on the animation finishing.
    if (_gm->_lms) _gm->_lms->SaveLevels();
    if (_gm->_som) _gm->_som->PlaySfx("PickupSFX");
  }
  if (_anim) {
    _anim->SetBool("PickedUp", true);
    // The animator may need time to enter the state. Without this first wait, the second could
    // read the progress of the state before it. Both waits end if the animator goes away.
    co_await WaitUntil{[this] { return !_anim || _anim->IsInState(0, "MaterialPickup"); }};
    co_await WaitUntil{[this] { return !_anim || _anim->GetNormalizedTime(0) >= 1.0f; }};
  }
  Engine::Get().Destroy(&gameObject());
}

Status MaterialPickup::Validate() const {
  if (MaterialAward < 0) return Status::Error("MaterialAward must not be negative");
  return Status::Ok();
}

ENGINE_REGISTER_COMPONENT(MaterialPickup, [](FieldTable<MaterialPickup>& t) {
  t.Field("MaterialAward", &MaterialPickup::MaterialAward, kRequired);
});
