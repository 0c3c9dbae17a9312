/*
 * Unlocks a colour for the first rider part that touches the pickup. The colour and the level's
 * pickup count are saved before the animation is awaited, so progress does not depend on the
 * animation finishing. The object is destroyed last, because the routine runs on it.
 */
#include "game/rider/ColorPickup.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Animator.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"
#include "game/level/LevelRecord.h"
#include "game/progress/Catalogues.h"
#include "game/progress/LevelsManager.h"
#include "game/progress/ShopManager.h"

using namespace engine;

void ColorPickup::Start() {
  _gm = GameManager::gm;
  _anim = GetComponent<Animator>();
  if (GameObject* icon = gameObject().FindChild("ColorIcon"))
    if (auto* picture = icon->GetComponent<SpriteRenderer>()) picture->color = Colors::GetColor(ColorToUnlock);
}

void ColorPickup::OnTriggerEnter2D(Collider2D& other) {
  if (PickedUp || !other.gameObject().CompareTag("Player")) return;
  // Set before the routine starts, so other rider parts entering during the animation cannot
  // collect it again.
  PickedUp = true;
  StartRoutine(PickUp());
}

Routine ColorPickup::PickUp() {
  if (_gm) {
    if (ShopManager* shop = _gm->_sm.get()) {
      // Empty means not loaded yet; without this the range test below would fail and the colour
      // would stay locked.
      if (shop->ColorsData.empty()) shop->LoadColors();
      int index = Colors::GetColorIndexByName(ColorToUnlock);
      if (index >= 0 && index < static_cast<int>(shop->ColorsData.size())) {
        shop->ColorsData[index] = true;
        shop->SaveColors();
      } else {
        log::Warning("colour pickup \"" + gameObject().name + "\" names an unknown colour \"" + ColorToUnlock + "\"");
      }
    }
    // Counted before SaveLevels so that the save includes it.
    if (Level* level = CurrentLevelRecord()) ++level->ConfirmedPickups;
    if (_gm->_lms) _gm->_lms->SaveLevels();
    if (_gm->_som) _gm->_som->PlaySfx("PickupSFX");
    if (_gm->_lui) _gm->_lui->Badge(true);
    // List entries are found by colour name, so the lock can be hidden without rebuilding the
    // list.
    if (_gm->_sm && _gm->_sm->ShopOpened && _gm->ShopCanvas)
      if (GameObject* lock = _gm->ShopCanvas->Find("LeftSide/ColorsMenu/ColorsList/Content/" + ColorToUnlock + "/Locked"))
        lock->SetActive(false);
  }
  if (_anim) {
    _anim->SetBool("PickedUp", true);
    // The state change need not be immediate, and the earlier state's time could already be past
    // 1, so the new state is awaited first. A vanished animator ends both waits.
    co_await WaitUntil{[this] { return !_anim || _anim->IsInState(0, "ColorPickup"); }};
    co_await WaitUntil{[this] { return !_anim || _anim->GetNormalizedTime(0) >= 1.0f; }};
  }
  Engine::Get().Destroy(&gameObject());
}

Status ColorPickup::Validate() const {
  if (Colors::GetColorIndexByName(ColorToUnlock) < 0) return Status::Error("ColorToUnlock \"" + ColorToUnlock + "\" is not a catalogue colour");
  return Status::Ok();
}

ENGINE_REGISTER_COMPONENT(ColorPickup, [](FieldTable<ColorPickup>& t) {
  t.Field("ColorToUnlock", &ColorPickup::ColorToUnlock, kRequired);
});
