/*
 * Turns one press of Back into a single action, chosen by what is in front. An open pop-up takes
 * the press first; otherwise LevelState picks the screen to close or, in the drawing phase, the
 * quit question. ExitPressed is set when that question is asked and turns the next press into
 * quitting, while questionShown_ tells a question still waiting for its turn from one that has
 * come and gone. Update settles both flags before it reads the key, so a press acts on their
 * current state.
 */
#include "game/ui/BackButton.h"

#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"
#include "game/social/PopupsManager.h"
#include "game/ui/SettingsUI.h"

using namespace engine;

void BackButton::Awake() { _gm = GameManager::gm; }

void BackButton::Update() {
  if (!_gm) _gm = GameManager::gm;
  if (!_gm) return;
  PopupsManager* popups = _gm->_ppm.get();
  // The flag belongs to its question: however the question went (answered, closed, a scene change),
  // the next Back asks again rather than quitting unasked.
  if (ExitPressed && popups) {
    // Until the question has been seen once, its absence only means that its turn has not come, so
    // ExitPressed stays set.
    bool onScreen = popups->OpenKind() == "confirmation";
    if (onScreen) questionShown_ = true;
    else if (questionShown_) ReturnToGame();
  }

  if (_gm->platform == "webgl" || !Engine::Get().input().GetActionDown("Back")) return;
  bool popupOpen = _gm->PopupCanvas && _gm->PopupCanvas->childCount() > 0;
  // With ExitPressed set the press passes this test, although the question itself is a pop-up, and
  // so reaches ExitGame below.
  if (popupOpen && !ExitPressed) {
    if (popups) popups->Close();  // a pop-up that is already closing ignores it
    return;
  }
  const std::string& phase = _gm->LevelState;
  LevelUI* ui = _gm->_lui.get();
  if (phase == "drawing") {
    if (ExitPressed) {
      ExitGame();
      return;
    }
    ExitPressed = true;
    questionShown_ = false;
    if (popups) popups->Ask(kQuitQuestion, "QUIT", [this] { ExitGame(); }, [this] { ReturnToGame(); });
  } else if (phase == "shop") {
    if (ui) ui->CloseShop();
  } else if (phase == "levels") {
    if (ui) ui->CloseLevelsMenu();
  } else if (phase == "settings") {
    if (ui) ui->CloseSettings();
  } else if (phase == "credits") {
    if (SettingsUI* settings = _gm->SettingsCanvas ? _gm->SettingsCanvas->GetComponent<SettingsUI>() : nullptr)
      settings->CloseCredits();
  }
}

void BackButton::ExitGame() { Application::Quit(); }

void BackButton::ReturnToGame() {
  ExitPressed = false;
  questionShown_ = false;
}

ENGINE_REGISTER_COMPONENT(BackButton, nullptr);
