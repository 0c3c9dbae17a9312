/*
 * Connects an EventTrigger's pointer-down and pointer-up events to two LevelUI handlers, looked up
 * by name once at Start, while Validate checks that both names are acceptable.
 */
#include "game/core/HubTrigger.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/EventTrigger.h"
#include "game/core/GameManager.h"
#include "game/core/HubButton.h"
#include "game/core/LevelUI.h"

using namespace engine;

Status HubTrigger::Validate() const {
  // The first bad name ends the check, so a bad OnRelease is reported only once OnPress passes.
  if (Status s = ValidateHandlerName(OnPress); !s) return s;
  return ValidateHandlerName(OnRelease);
}

void HubTrigger::Start() {
  EventTrigger* trigger = GetComponent<EventTrigger>();
  LevelUI* ui = GameManager::gm ? GameManager::gm->_lui.get() : nullptr;
  if (!trigger || !ui) {
    log::Warning("HubTrigger on \"" + gameObject().Path() + "\" has no EventTrigger or no hub");
    return;
  }
  trigger->onPointerDown.AddListener(ui->Handler(OnPress));
  trigger->onPointerUp.AddListener(ui->Handler(OnRelease));
}

ENGINE_REGISTER_COMPONENT(HubTrigger, [](FieldTable<HubTrigger>& t) {
  t.Field("OnPress", &HubTrigger::OnPress, kRequired).Field("OnRelease", &HubTrigger::OnRelease, kRequired);
});
