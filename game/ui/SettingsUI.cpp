/*
 * Connects the settings buttons once in Awake, then posts the stored totals and redraws the state
 * each time the screen is enabled. What it shows comes from GameManager: the platform name and the
 * two connected flags decide which buttons appear, what they say and whether they can be pressed.
 * A sign-in or sign-out only starts the request; a routine then waits for the outcome and calls
 * RefreshSettings. Opening and closing the credits also sets LevelState, which the back key reads
 * to choose what to close.
 */
#include "game/ui/SettingsUI.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/SceneChange.h"
#include "game/core/SceneNames.h"
#include "game/progress/StoredKeys.h"
#include "game/social/FacebookManager.h"
#include "game/social/GooglePlayManager.h"
#include "game/social/PopupsManager.h"

using namespace engine;

namespace {
const Color kIconOn = Color::FromBytes(255, 255, 255, 255);
// The off colours have alpha 75 of 255, about 29 percent, so the icon of a button that cannot be
// used looks faded.
const Color kShareIconOff = Color::FromBytes(0, 0, 152, 75);
const Color kServicesIconOff = Color::FromBytes(0, 0, 0, 75);

// A null group gives null without a warning, as FindGroups has already reported it. The helpers
// below accept null, so results can be passed on unchecked and a missing object only loses its own
// update.
GameObject* Child(GameObject* group, const char* path) {
  GameObject* found = group ? group->Find(path) : nullptr;
  if (group && !found) log::Warning(std::string("settings screen: no \"") + path + "\" under \"" + group->Path() + "\"");
  return found;
}

void SetCaption(GameObject* button, const char* caption) {
  if (GameObject* info = button ? button->FindChild("InfoText") : nullptr)
    if (Text* t = info->GetComponent<Text>()) t->text = caption;
}

void SetInteractable(GameObject* o, bool on) {
  if (Button* b = o ? o->GetComponent<Button>() : nullptr) b->interactable = on;
}

void Tint(GameObject* o, const char* child, Color c) {
  if (GameObject* icon = o ? o->FindChild(child) : nullptr)
    if (Image* image = icon->GetComponent<Image>()) image->color = c;
}

void SetText(GameObject* o, const std::string& text) {
  if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->text = text;
}

bool IsPhone(const std::string& platform) { return platform == "android" || platform == "ios"; }
}  // namespace

void SettingsUI::Awake() {
  // The groups have to be found before the wiring, because Wire skips a button whose group is
  // null.
  FindGroups();
  Wire(Right.get(), "Facebook", &SettingsUI::FacebookLogin);
  Wire(Right.get(), "Share", &SettingsUI::Share);
  Wire(Right.get(), "GooglePlay", &SettingsUI::GoogleLogin);
  Wire(Right.get(), "Leaderboard", &SettingsUI::ShowLeaderboards);
  Wire(Right.get(), "Achievements", &SettingsUI::ShowAchievements);
  Wire(Right.get(), "Invite", &SettingsUI::Invite);
  Wire(Left.get(), "Credits/TouchDetect", &SettingsUI::OpenCredits);
  Wire(Left.get(), "Fullscreen/TouchDetect", &SettingsUI::ToggleFullscreen);
  Wire(Left.get(), "Reset", &SettingsUI::ResetProgress);
  Wire(gameObject().Find("Placeholder"), "Credits/Close/TouchDetect", &SettingsUI::CloseCredits);
}

void SettingsUI::Wire(GameObject* group, const char* path, void (SettingsUI::*action)()) {
  GameObject* o = Child(group, path);
  // The listener keeps a plain pointer to this component, so the component has to live as long as
  // the button can be clicked.
  if (Button* b = o ? o->GetComponent<Button>() : nullptr) b->onClick.AddListener([this, action] { (this->*action)(); });
}

void SettingsUI::FindGroups() {
  // A group that is already set is kept. OnEnable calls this again, so one that was missing in
  // Awake gets another chance at each showing.
  if (!Right) Right = gameObject().Find("Placeholder/Settings/Right");
  if (!Left) Left = gameObject().Find("Placeholder/Settings/Left");
  if (!Bottom) Bottom = gameObject().Find("Placeholder/Settings/Bottom");
  if (!Right || !Left || !Bottom) log::Warning("settings screen: a group of \"Placeholder/Settings\" is missing");
}

void SettingsUI::OnEnable() {
  // Fetched before the calls below, since both return at once while _gm is null.
  if (!_gm) _gm = GameManager::gm;
  FindGroups();
  PostInfoToLeaderboards();
  RefreshSettings();
}

void SettingsUI::PostInfoToLeaderboards() {
  if (!_gm || !_gm->_gpm || _gm->platform != "android" || !_gm->_gpm->IsSignedIn()) return;
  double airSeconds = PlayerPrefs::GetFloat(StoredKeys::kTotalAirTime);
  // The stored time is in seconds and is reported in whole milliseconds, rounded rather than cut
  // off: 12.3456 seconds is sent as 12346.
  _gm->_gpm->ReportScore(std::llround(airSeconds * 1000.0), GPGSIds::leaderboard_total_air_time);
  _gm->_gpm->ReportScore(PlayerPrefs::GetInt(StoredKeys::kTotalScore), GPGSIds::leaderboard_total_score);
}

void SettingsUI::RefreshSettings() {
  if (!_gm) return;
  const std::string& platform = _gm->platform;
  GameObject* facebook = Child(Right.get(), "Facebook");
  GameObject* share = Child(Right.get(), "Share");
  if (IsPhone(platform)) {
    if (platform == "ios") {
      auto anchor = [](GameObject* o, Vector2 min, Vector2 max) {
        if (RectTransform* rt = o ? o->GetComponent<RectTransform>() : nullptr) {
          rt->anchorMin = min;
          rt->anchorMax = max;
        }
      };
      // Anchors are fractions of the parent. Both buttons take the band from 0.5 to 0.75 of its
      // height, with the sign-in button on the left half and the share button on the next quarter.
      anchor(facebook, {0, 0.5f}, {0.5f, 0.75f});
      anchor(share, {0.5f, 0.5f}, {0.75f, 0.75f});
    }
    bool connected = _gm->FacebookConnected;
    SetCaption(facebook, connected ? "SIGN OUT" : "SIGN IN");
    SetInteractable(share, connected);
    Tint(share, "ShareIcon", connected ? kIconOn : kShareIconOff);
  } else {
    // The phone branch does not show these again, so hiding them relies on the platform staying
    // the same while the screen exists.
    if (facebook) facebook->SetActive(false);
    if (share) share->SetActive(false);
  }

  GameObject* games = Child(Right.get(), "GooglePlay");
  GameObject* boards = Child(Right.get(), "Leaderboard");
  GameObject* achievements = Child(Right.get(), "Achievements");
  if (platform == "android") {
    // One flag drives caption, buttons and tints together, so the two platform screens can be
    // pressed only while the caption offers to sign out.
    bool signedIn = _gm->GoogleConnected;
    SetCaption(games, signedIn ? "SIGN OUT" : "SIGN IN");
    SetInteractable(boards, signedIn);
    SetInteractable(achievements, signedIn);
    Tint(boards, "LeaderboardIcon", signedIn ? kIconOn : kServicesIconOff);
    Tint(achievements, "AchievementsIcon", signedIn ? kIconOn : kServicesIconOff);
  } else {
    for (GameObject* o : {games, boards, achievements})
      if (o) o->SetActive(false);
  }

  SetText(Child(Left.get(), "Fullscreen/Caption"), Application::fullscreen() ? "WINDOW" : "FULL SCREEN");
  SetText(Child(Bottom.get(), "Version"), "<b>v" + Application::version() + "</b>");
  SetText(Child(Bottom.get(), "Id"), "ID: <b>" + PlayerPrefs::GetString(StoredKeys::kVelmoraID) + "</b>");
}

void SettingsUI::FacebookLogin() {
  if (!_gm || !_gm->_fbm) return;
  PlayUiSound();
  bool login = !_gm->FacebookConnected;
  // The count is taken before the request, so that even an answer given during the Login call
  // itself differs from it and ends the wait.
  facebookAnswersBefore_ = _gm->_fbm->LoginAnswers;
  if (login) _gm->_fbm->Login();
  else _gm->_fbm->LogOut();
  facebookWaitCo_.Stop();  // a second tap replaces the wait, never stacks another
  facebookWaitCo_ = StartRoutine(WaitForFacebook(login, true));
}

void SettingsUI::GoogleLogin() {
  if (!_gm || !_gm->_gpm) return;
  PlayUiSound();
  bool login = !_gm->GoogleConnected;
  googleAnswersBefore_ = _gm->_gpm->SignInAnswers;
  if (login) _gm->_gpm->Login();
  else _gm->_gpm->LogOut();
  googleWaitCo_.Stop();
  googleWaitCo_ = StartRoutine(WaitForGoogle(login, true));
}

Routine SettingsUI::WaitForFacebook(bool login, bool refresh) {
  // A refused login leaves FacebookConnected false, so the flag alone would keep this waiting. The
  // answer count covers that case: if it was 3 before the request, a refusal that makes it 4 ends
  // the wait, and the refresh shows SIGN IN again. A logout watches just the flag. The pointers
  // are tested at each check because the wait spans many frames.
  if (login)
    co_await WaitUntil{[this] { return !_gm || _gm->FacebookConnected || !_gm->_fbm || _gm->_fbm->LoginAnswers != facebookAnswersBefore_; }};
  else
    co_await WaitUntil{[this] { return !_gm || !_gm->FacebookConnected; }};
  if (refresh) RefreshSettings();
}

Routine SettingsUI::WaitForGoogle(bool login, bool refresh) {
  // Works like the wait above, with its own count, so the two sign-ins can be pending together
  // without ending each other's wait.
  if (login)
    co_await WaitUntil{[this] { return !_gm || _gm->GoogleConnected || !_gm->_gpm || _gm->_gpm->SignInAnswers != googleAnswersBefore_; }};
  else
    co_await WaitUntil{[this] { return !_gm || !_gm->GoogleConnected; }};
  if (refresh) RefreshSettings();
}

void SettingsUI::Share() {
  if (_gm && _gm->_fbm) _gm->_fbm->ShareSettings();
}

void SettingsUI::Invite() {
  if (_gm && _gm->_fbm) _gm->_fbm->InviteFriends();
}

void SettingsUI::ShowAchievements() {
  // The manager is asked directly because the button's state dates from the last refresh, and the
  // sign-in may have ended since.
  if (_gm && _gm->_gpm && _gm->platform == "android" && _gm->_gpm->IsSignedIn()) _gm->_gpm->ShowAchievementsUI();
}

void SettingsUI::ShowLeaderboards() {
  if (_gm && _gm->_gpm && _gm->platform == "android" && _gm->_gpm->IsSignedIn()) _gm->_gpm->ShowLeaderboardUI();
}

void SettingsUI::ToggleFullscreen() {
  PlayUiSound();
  Application::SetFullscreen(!Application::fullscreen());
  RefreshSettings();
}

void SettingsUI::OpenCredits() {
  PlayUiSound();
  // Shown at once rather than by the opening animation's first key, so the keys' focus and the
  // back key find the panel in front from the very next frame.
  if (GameObject* panel = gameObject().Find("Placeholder/Credits")) panel->SetActive(true);
  if (Animator* a = GetComponent<Animator>()) a->SetBool("OpenCredits", true);
  // From here the back key leads to CloseCredits, which puts "settings" back so that the following
  // press closes the settings screen.
  if (_gm) _gm->LevelState = "credits";
}

void SettingsUI::CloseCredits() {
  PlayUiSound();
  if (Animator* a = GetComponent<Animator>()) a->SetBool("OpenCredits", false);
  if (_gm) _gm->LevelState = "settings";
}

void SettingsUI::OpenLink(const std::string& url) {
  if (!url.empty()) Application::OpenURL(url);
}

void SettingsUI::ResetProgress() {
  if (!_gm) return;
  if (_gm->_som) _gm->_som->PlaySfx("UISFX");
  // No cancel action is passed: refusing just closes the question and leaves the progress as it
  // is.
  if (_gm->_ppm) _gm->_ppm->Ask(kResetQuestion, "RESET", [this] { ConfirmReset(); });
}

void SettingsUI::ConfirmReset() {
  if (!_gm) return;
  if (_gm->_som) _gm->_som->PlayUISfx();
  // Every writer stops before the files go: an inactive hub runs no update, routine or save, so
  // nothing later in this frame can write the old progress back.
  GameObject& hub = _gm->gameObject();
  hub.SetActive(false);
  GameManager::ResetProgress();
  // Destroying the hub also drops the progress it holds in its own fields, which would otherwise
  // be carried into the next scene.
  Engine::Get().Destroy(&hub);
  SceneChange::Load(scenes::kCharacterCreator);
}

void SettingsUI::PlayUiSound() {
  if (_gm && _gm->_som) _gm->_som->PlayUISfx();
}

ENGINE_REGISTER_COMPONENT(SettingsUI, nullptr);
