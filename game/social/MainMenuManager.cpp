/*
 * Wires the menu's buttons to the hub, keeps the count of daily bonuses and shows the menu's
 * pop-ups in turn. Start connects the buttons and starts WaitDailyBonus, which ends in
 * CheckDailyBonus. A pop-up method first asks CheckIfCanPopup; while another pop-up is open, a
 * PopupAfter routine waits for the turn and then calls the same method again. Spawn marks a pop-up
 * as open, and ClosePopupWait clears the mark and moves CurrentPopupTurn on, which lets a waiting
 * request in.
 */
#include "game/social/MainMenuManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"
#include "game/core/SceneNames.h"
#include "game/progress/LevelsManager.h"
#include "game/progress/StoredKeys.h"
#include "game/social/FacebookManager.h"
#include "game/social/LocalClock.h"

using namespace engine;

namespace {
constexpr std::int64_t kBonusGap = 24 * localclock::kTicksPerHour;     // a bonus at most once a day
constexpr std::int64_t kStreakBreak = 48 * localclock::kTicksPerHour;  // a longer gap starts again at day 1

// These three helpers accept null because they are mostly given the result of a lookup: a child
// the template lacks is skipped.
void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
void SetText(GameObject* o, const std::string& value) {
  if (!o) return;
  if (Text* t = o->GetComponent<Text>()) t->text = value;
}
void OnClick(GameObject* o, std::function<void()> action) {
  if (!o) return;
  if (Button* b = o->GetComponent<Button>()) b->onClick.AddListener(std::move(action));
}
}  // namespace

void MainMenuManager::Start() {
  GameManager* gm = GameManager::FindOrCreate(GameManagerPrefab);
  _gm = gm;
  // Without a hub nothing below runs: the buttons get no listeners and the daily bonus is not
  // checked.
  if (!gm) {
    log::Warning("main menu: no hub");
    return;
  }
  if (gm->DrawingCanvas) gm->DrawingCanvas->SetActive(false);
  if (gm->_mm) gm->_mm->ContinueWithArray("menu");
  Ref<MainMenuManager> self = this;
  // The listeners hold a Ref to this component and test it at the press, since a button may
  // outlive the menu.
  auto call = [self](void (MainMenuManager::*method)()) {
    return [self, method] {
      if (self) (self.get()->*method)();
    };
  };
  auto screen = [self](const char* handler) {
    return [self, handler] {
      if (self) self->OpenHubScreen(handler);
    };
  };
  OnClick(PlayButton.get(), call(&MainMenuManager::Play));
  OnClick(LevelsButton.get(), screen("OpenLevelsMenu"));
  OnClick(ShopButton.get(), screen("OpenShop"));
  OnClick(SettingsButton.get(), screen("OpenSettings"));
  StartRoutine(WaitDailyBonus());
}

void MainMenuManager::Play() {
  if (!_gm || !_gm->_lui) return;
  int levels = _gm->_lms ? static_cast<int>(_gm->_lms->AllLevels.size()) : 0;
  // The stored number is OtherScenes higher than the level index. With OtherScenes 2, a stored 5
  // gives level 3, while a stored 1 gives -1 and falls back to level 0, as does an index past the
  // end of AllLevels.
  int last = PlayerPrefs::GetInt(StoredKeys::kLastLevelOpened) - _gm->OtherScenes;
  _gm->_lui->LoadLevel(last >= 0 && last < levels ? last : 0);
}

void MainMenuManager::OpenHubScreen(const char* handler) {
  std::function<void()> open = _gm && _gm->_lui ? _gm->_lui->Handler(handler) : nullptr;
  if (!open) {
    log::Warning(std::string("main menu: the hub has no \"") + handler + "\" screen");
    return;
  }
  open();
}

void MainMenuManager::PlaySound(const char* name) {
  if (_gm && _gm->_som) _gm->_som->PlaySfx(name);
}

// ---- the daily bonus ----

Routine MainMenuManager::WaitDailyBonus() {
  co_await WaitForSeconds{kDailyBonusDelaySeconds};
  CheckDailyBonus();
}

void MainMenuManager::SaveLastTimePlayed() { StoreLastBonusTime(localclock::Now()); }

void MainMenuManager::StoreLastBonusTime(const LocalDateTime& now) {
  PlayerPrefs::SetInt(StoredKeys::kLastOpenedYear, now.Year);
  PlayerPrefs::SetInt(StoredKeys::kLastOpenedMonth, now.Month);
  PlayerPrefs::SetInt(StoredKeys::kLastOpenedDay, now.Day);
  PlayerPrefs::SetInt(StoredKeys::kLastOpenedHours, now.Hours);
  PlayerPrefs::SetInt(StoredKeys::kLastOpenedMinutes, now.Minutes);
  PlayerPrefs::SetInt(StoredKeys::kLastOpenedSeconds, now.Seconds);
}

void MainMenuManager::CheckDailyBonus() {
  std::int64_t now = localclock::NowTicks();
  // Stays 0 for a first bonus or an unusable stored date, so the streak test below passes and the
  // stored count goes up by one.
  std::int64_t elapsed = 0;
  int first = PlayerPrefs::GetInt(StoredKeys::kFirstTimeBonus);
  if (first == 1) {
    LocalDateTime last{PlayerPrefs::GetInt(StoredKeys::kLastOpenedYear), PlayerPrefs::GetInt(StoredKeys::kLastOpenedMonth),
                       PlayerPrefs::GetInt(StoredKeys::kLastOpenedDay), PlayerPrefs::GetInt(StoredKeys::kLastOpenedHours),
                       PlayerPrefs::GetInt(StoredKeys::kLastOpenedMinutes),
                       PlayerPrefs::GetInt(StoredKeys::kLastOpenedSeconds)};
    if (auto ticks = localclock::ToTicks(last)) {
      elapsed = now - *ticks;
      if (elapsed < 0) return;  // a clock moved back pays nothing
    } else {
      log::Warning("the stored date of the last daily bonus is no date: counted as absent");
      first = 0;
    }
  }
  if (first != 0 && elapsed < kBonusGap) return;
  PlayerPrefs::SetInt(StoredKeys::kFirstTimeBonus, 1);
  int days = PlayerPrefs::GetInt(StoredKeys::kDaysInRow);
  // After 30 hours a count of 3 becomes 4, after exactly 48 hours too, and after 50 hours it is
  // back to 1. PopupsManager::CheckDailyReward reads and writes the same stored count.
  PlayerPrefs::SetInt(StoredKeys::kDaysInRow, elapsed <= kStreakBreak ? days + 1 : 1);
  DailyBonusPopup(PlayerPrefs::GetInt(StoredKeys::kDaysInRow));
  SaveLastTimePlayed();
}

// ---- the queue ----

bool MainMenuManager::CheckIfCanPopup(const std::string& type, const std::string& infoText, int awardAmount,
                                      int popupTurn) {
  // The turn comes from GetPopupTurn, so it equals CurrentPopupTurn only while no pop-up is open.
  // On false the caller must return at once, because the routine started here repeats the request
  // later.
  if (popupTurn == CurrentPopupTurn) return true;
  StartRoutine(PopupAfter(type, infoText, awardAmount, popupTurn));
  return false;
}

// Requests made during one pop-up wait for the same turn. With turn 0 open, two get turn 1; after
// the close the first to resume opens, and the second, calling its pop-up method again, gets turn
// 2 and waits anew. The strings are taken by value because the routine outlives the caller's. A
// type without a branch here would be dropped once queued.
Routine MainMenuManager::PopupAfter(std::string type, std::string infoText, int awardAmount, int popupTurn) {
  while (CurrentPopupTurn != popupTurn) co_await NextFrame{};
  if (type == "award") AwardPopup(infoText, awardAmount);
  else if (type == "info") InfoPopup(infoText);
  else if (type == "invite") InvitePopup();
  else if (type == "rate") RatePopup();
  else if (type == "daily") DailyBonusPopup(std::atoi(infoText.c_str()));
}

// ---- the pop-ups ----

GameObject* MainMenuManager::Spawn(const Prefab& prefab, const char* name, const char* kind) {
  if (!PopupCanvas || !prefab.valid()) {
    log::Warning(std::string("main menu: no template or pop-up canvas for the \"") + kind + "\" pop-up");
    return nullptr;
  }
  GameObject* popup = Instantiate(prefab, {}, 0, PopupCanvas.get());
  if (!popup) return nullptr;
  // Set only once a pop-up exists: after a failed spawn the turn stays free and the next request
  // can open at once.
  PopupActive = true;
  openKind_ = kind;
  popup->name = name;
  Ref<MainMenuManager> self = this;
  Ref<GameObject> own = popup;
  OnClick(popup->Find("Placeholder/CloseButton"), [self, own] {
    if (self) self->ClosePopup(own);
  });
  return popup;
}

void MainMenuManager::AwardPopup(std::string infoText, int awardAmount) {
  if (!CheckIfCanPopup("award", infoText, awardAmount, GetPopupTurn())) return;
  GameObject* popup = Spawn(AwardPopupPrefab, "AwardPopup", "award");
  if (!popup) return;
  SetText(popup->Find("Placeholder/Award/Amount"), std::to_string(awardAmount));
  SetText(popup->Find("Placeholder/InfoText"), infoText);
}

void MainMenuManager::InfoPopup(std::string infoText) {
  if (!CheckIfCanPopup("info", infoText, 0, GetPopupTurn())) return;
  if (GameObject* popup = Spawn(InfoPopupPrefab, "InfoPopup", "info")) SetText(popup->Find("Placeholder/InfoText"), infoText);
}

void MainMenuManager::InvitePopup() {
  if (!CheckIfCanPopup("invite", "", 0, GetPopupTurn())) return;
  GameObject* popup = Spawn(InvitePopupPrefab, "InvitePopup", "invite");
  Ref<FacebookManager> fbm = _gm ? _gm->_fbm : nullptr;
  if (popup)
    OnClick(popup->Find("Placeholder/InviteButton"), [fbm] {
      if (fbm) fbm->InviteFriends();
    });
}

void MainMenuManager::RatePopup() {
  if (!CheckIfCanPopup("rate", "", 0, GetPopupTurn())) return;
  GameObject* popup = Spawn(RatePopupPrefab, "RatePopup", "rate");
  Ref<LevelUI> ui = _gm ? _gm->_lui : nullptr;
  if (popup)
    OnClick(popup->Find("Placeholder/RateButton"), [ui] {
      if (ui) ui->Rate();
    });
}

// The streak is shown without amounts: this bonus grants nothing, so it promises nothing.
void MainMenuManager::DailyBonusPopup(int day) {
  if (day == 0) day = 1;
  // The queue carries only text and an amount, so the day travels as text and PopupAfter turns it
  // back into a number.
  if (!CheckIfCanPopup("daily", std::to_string(day), 0, GetPopupTurn())) return;
  GameObject* popup = Spawn(DailyBonusPopupPrefab, "DailyBonusPopup", "daily");
  if (!popup) return;
  GameObject* maxed = popup->Find("Placeholder/AwardHolder/Maxed");
  GameObject* unmaxed = popup->Find("Placeholder/AwardHolder/Unmaxed");
  Show(maxed, day > kUnmaxedDays);
  Show(unmaxed, day <= kUnmaxedDays);
  if (day > kUnmaxedDays) {
    SetText(maxed ? maxed->FindChild("Day") : nullptr, "DAY " + std::to_string(day));
  } else {
    for (size_t i = 0; unmaxed && i < unmaxed->childCount(); ++i) {
      GameObject* child = unmaxed->GetChild(i);
      // The number follows a three-character prefix, so "Day4" gives 4. On day 3, children 4 and 5
      // are locked, 1 and 2 get the checkmark in place of icon and amount, and 3 keeps the
      // template's look.
      int n = child->name.size() > 3 ? std::atoi(child->name.c_str() + 3) : 0;
      if (n > day) Show(child->FindChild("Locked"), true);
      if (n < day) {
        Show(child->FindChild("Checkmark"), true);
        Show(child->FindChild("IconHolder"), false);
        Show(child->FindChild("Amount"), false);
      }
    }
  }
  bool loggedIn = _gm && _gm->FacebookConnected;
  Show(popup->Find("Placeholder/ShareButton/Overlay"), !loggedIn);
  Show(popup->Find("Placeholder/ShareButton/IconHolder/Overlay"), !loggedIn);
  Ref<FacebookManager> fbm = _gm ? _gm->_fbm : nullptr;
  // The login is read once, at opening: a pop-up opened while logged out gets no share listener,
  // even if a login follows.
  if (loggedIn)
    OnClick(popup->Find("Placeholder/ShareButton"), [fbm] {
      if (fbm) fbm->ShareDailyReward();
    });
}

// ---- closing ----

void MainMenuManager::ClosePopup(Ref<GameObject> popup) {
  // PopupJustClosed stays set until the closing animation ends, so further presses neither repeat
  // the sound nor advance the turn twice.
  if (PopupJustClosed || !popup) return;
  PopupJustClosed = true;
  PlaySound(popup->name == "AwardPopup" || popup->name == "DailyBonusPopup" ? "PurchaseSFX" : "UISFX");
  StartRoutine(ClosePopupWait(popup));
}

Routine MainMenuManager::ClosePopupWait(Ref<GameObject> popup) {
  if (Animator* animator = popup ? popup->GetComponent<Animator>() : nullptr) {
    // The loops below wait for the PopupClose state before they look at the time, because the time
    // of the state before it may already have reached 1 and would end the wait too early.
    animator->SetBool("Close", true);
    while (popup && popup->GetComponent<Animator>()->GetCurrentStateName(0) != "PopupClose") co_await NextFrame{};
    while (popup && popup->GetComponent<Animator>()->GetNormalizedTime(0) < 1.0f) co_await NextFrame{};
  }
  if (popup) Engine::Get().Destroy(popup.get());
  // No wait separates these lines. With turn 0 open, GetPopupTurn returns 1 before them and 1
  // after them, which is the turn the waiting requests hold.
  PopupActive = false;
  openKind_.clear();
  ++CurrentPopupTurn;
  PopupJustClosed = false;
}

// The four buttons are not marked as required, which fits OnClick skipping a null object.
ENGINE_REGISTER_COMPONENT(MainMenuManager, [](FieldTable<MainMenuManager>& t) {
  t.Field("GameManagerPrefab", &MainMenuManager::GameManagerPrefab, kRequired)
      .Field("PopupCanvas", &MainMenuManager::PopupCanvas, kRequired)
      .Field("AwardPopupPrefab", &MainMenuManager::AwardPopupPrefab, kRequired)
      .Field("InfoPopupPrefab", &MainMenuManager::InfoPopupPrefab, kRequired)
      .Field("InvitePopupPrefab", &MainMenuManager::InvitePopupPrefab, kRequired)
      .Field("RatePopupPrefab", &MainMenuManager::RatePopupPrefab, kRequired)
      .Field("DailyBonusPopupPrefab", &MainMenuManager::DailyBonusPopupPrefab, kRequired)
      .Field("PlayButton", &MainMenuManager::PlayButton)
      .Field("LevelsButton", &MainMenuManager::LevelsButton)
      .Field("ShopButton", &MainMenuManager::ShopButton)
      .Field("SettingsButton", &MainMenuManager::SettingsButton);
});
