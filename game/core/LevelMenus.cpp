// The drawing screen's menu and the shop, level list and settings screens it opens: the
// menu handlers of LevelUI.
#include "engine/core/GameObject.h"
#include "engine/ui/Animator.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"
#include "game/level/LevelManager.h"
#include "game/progress/LevelsManager.h"
#include "game/progress/ShopManager.h"

using namespace engine;

namespace {
Animator* AnimatorOf(const Ref<GameObject>& o) { return o ? o->GetComponent<Animator>() : nullptr; }
}  // namespace

// The open state lives in the animator flag itself, so the toggle stays in step when ResetUI
// clears OpenMenu.
void LevelUI::OpenOrCloseMenu() {
  if (Animator* a = _gm ? AnimatorOf(_gm->DrawingCanvas) : nullptr) a->SetBool("OpenMenu", !a->GetBool("OpenMenu"));
}

// The phase to return to has to be read before the screen is activated and LevelState changes.
// From "playing", opening the settings stores "playing" and sets "settings". If LevelState already
// equals the new phase while the screen is hidden, "drawing" is stored, since closing would
// otherwise return to the closed screen's own phase.
void LevelUI::OpenScreen(const Ref<GameObject>& screen, const char* flag, const char* phase, std::string& returnPhase) {
  if (!_gm || !screen) return;
  // Opening a screen that is already open keeps the phase it returns to.
  if (!screen->activeSelf()) returnPhase = _gm->LevelState == phase ? "drawing" : _gm->LevelState;
  screen->SetActive(true);
  if (Animator* a = AnimatorOf(screen)) a->SetBool(flag, true);
  _gm->LevelState = phase;
}

void LevelUI::CloseScreen(const Ref<GameObject>& screen, std::string& returnPhase) {
  if (!_gm) return;
  // Read before the screen is hidden. Closing a screen that was not open leaves LevelState alone,
  // so a stray close cannot put back an old phase.
  bool wasOpen = screen && screen->activeSelf();
  if (screen) screen->SetActive(false);
  if (wasOpen) _gm->LevelState = returnPhase;
}

void LevelUI::OpenShop() {
  if (!_gm) return;
  OpenScreen(_gm->ShopCanvas, "OpenShop", "shop", shopReturnPhase_);
  if (_gm->_sm) _gm->_sm->OpenShop();
  // Clears the stored flag as well, so Start does not bring the badge back.
  Badge(false);
}

void LevelUI::CloseShop() {
  if (!_gm) return;
  CloseScreen(_gm->ShopCanvas, shopReturnPhase_);
  // Taken from the hub again, so the refresh reaches the level manager it holds now.
  _lm = _gm->_lm;
  if (_lm) _lm->RefreshPlayer();  // the rider wears what was chosen at once
}

void LevelUI::OpenLevelsMenu() {
  if (!_gm) return;
  if (_gm->_lms) _gm->_lms->RefreshUnlockedLevels();
  OpenScreen(_gm->LevelMenuCanvas, "OpenLevelsMenu", "levels", levelsReturnPhase_);
}

void LevelUI::CloseLevelsMenu() {
  if (_gm) CloseScreen(_gm->LevelMenuCanvas, levelsReturnPhase_);
}

void LevelUI::OpenSettings() {
  if (_gm) OpenScreen(_gm->SettingsCanvas, "OpenSettings", "settings", settingsReturnPhase_);
}

void LevelUI::CloseSettings() {
  if (_gm) CloseScreen(_gm->SettingsCanvas, settingsReturnPhase_);
}

// LoadSceneNum also resumes, but LoadLevel can return early to wait for an ad, and the pause has
// to be lifted in that case too.
void LevelUI::LoadLevelFromList(int levelIndex) {
  // The list may have been opened from the pause window: the run it leaves must not stay paused.
  if (_gm && _gm->Paused) Resume();
  LoadLevel(levelIndex);
}

// Must name the same handlers as kMethods in MenuHandler: a name found only here would be listed
// but give an empty function.
const std::vector<std::string>& LevelUI::MenuHandlerNames() {
  static const std::vector<std::string> names = {"OpenOrCloseMenu", "OpenShop",     "CloseShop",     "OpenLevelsMenu",
                                                 "CloseLevelsMenu", "OpenSettings", "CloseSettings", "Rate"};
  return names;
}

std::function<void()> LevelUI::MenuHandler(const std::string& name) {
  using Method = void (LevelUI::*)();
  static const std::pair<const char*, Method> kMethods[] = {
      {"OpenOrCloseMenu", &LevelUI::OpenOrCloseMenu}, {"OpenShop", &LevelUI::OpenShop},
      {"CloseShop", &LevelUI::CloseShop},             {"OpenLevelsMenu", &LevelUI::OpenLevelsMenu},
      {"CloseLevelsMenu", &LevelUI::CloseLevelsMenu}, {"OpenSettings", &LevelUI::OpenSettings},
      {"CloseSettings", &LevelUI::CloseSettings},     {"Rate", &LevelUI::Rate}};
  for (const auto& [n, method] : kMethods)
    if (name == n) {
      // The returned function keeps a Ref and tests it at each call, so a press does nothing once
      // the Ref is empty.
      Ref<LevelUI> self = this;
      return [self, method = method] {
        if (self) (self.get()->*method)();
      };
    }
  return {};
}
