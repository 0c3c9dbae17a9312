/*
 * Connects a Button to the LevelUI handler named in its data, trying in Awake and again in Start
 * in case the hub was not ready the first time.
 */
#include "game/core/HubButton.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"

using namespace engine;

Status ValidateHandlerName(const std::string& name) {
  const auto& names = LevelUI::HandlerNames();
  if (std::find(names.begin(), names.end(), name) != names.end()) return Status::Ok();
  std::string known;
  // The separator is left out before the first name, giving for example "Play, Pause".
  for (auto& n : names) known += (known.empty() ? "" : ", ") + n;
  return Status::Error("unknown handler \"" + name + "\" (known: " + known + ")");
}

Status HubButton::Validate() const { return ValidateHandlerName(Handler); }

// Returns false without side effects if the Button, the hub or its LevelUI is absent, so it can be
// retried.
bool HubButton::Wire() {
  Button* button = GetComponent<Button>();
  LevelUI* ui = GameManager::gm ? GameManager::gm->_lui.get() : nullptr;
  if (!button || !ui) return false;
  button->onClick.AddListener(ui->Handler(Handler));
  wired_ = true;
  return true;
}

void HubButton::Awake() { Wire(); }

void HubButton::Start() {
  // Testing wired_ first prevents a second listener, which would run the handler twice per click.
  if (!wired_ && !Wire()) log::Warning("HubButton on \"" + gameObject().Path() + "\" has no Button or no hub");
}

ENGINE_REGISTER_COMPONENT(HubButton, [](FieldTable<HubButton>& t) { t.Field("Handler", &HubButton::Handler, kRequired); });
