/*
 * Opens the game's pop-ups one at a time from templates, wires their buttons and pays the daily
 * reward. A request takes a turn number, waits while another pop-up is up, then Open() places the
 * template on the hub's canvas and attaches the handlers for its kind. ClosePopup() plays the
 * closing animation, destroys the object and advances the turn, which lets the next waiter in.
 * Confirmations differ: their buttons only record an answer, and the routine that opened the
 * question acts on it. CheckDailyReward() stores the new day count and grants its colour before
 * asking for the pop-up, and then renews the reminders.
 */
#include "game/social/PopupsManager.h"

#include <cstdint>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Settings.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"
#include "game/progress/Catalogues.h"
#include "game/progress/ShopManager.h"
#include "game/progress/StoredKeys.h"
#include "game/social/FacebookManager.h"
#include "game/social/LocalClock.h"
#include "platform/Notifications.h"

using namespace engine;

namespace {
constexpr int kDailyRewardDays = 5;                           // the daily template's day children
// In the same 100-nanosecond ticks as NowTicks(), so the two compare directly: 24 hours are
// 864,000,000,000 ticks.
constexpr std::int64_t kDailyRewardGap = 24 * localclock::kTicksPerHour;
constexpr long long kReminderSeconds[] = {24 * 3600, 36 * 3600};  // one and one and a half days ahead
constexpr char kReminderTitle[] = "Pellavia";
constexpr char kReminderText[] = "Remember to claim your daily reward in Pellavia!";
constexpr char kReminderIconColor[] = "#8FD14FFF";  // the interface green, red 143 green 209 blue 79

void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
void SetText(GameObject* o, const std::string& value) {
  if (!o) return;
  if (Text* t = o->GetComponent<Text>()) t->text = value;
}
}  // namespace

// GameManager::gm must be set by now. With an empty _gm, sounds and links do nothing and Open()
// refuses every kind.
void PopupsManager::Awake() { _gm = GameManager::gm; }

void PopupsManager::Update() {
  std::string notice = Engine::Get().prefs().TakeSaveNotice();
  if (!notice.empty()) StartRoutine(SpawnPopup("info", notice, "", 0));
}

void PopupsManager::PlayUiSound() {
  if (_gm && _gm->_som) _gm->_som->PlaySfx("UISFX");
}

void PopupsManager::OpenLink(const std::string& link) {
  if (_gm && _gm->_lui) _gm->_lui->OpenLink(link);
}

// Adds a listener without replacing earlier ones, so a button wired twice runs both actions. A
// missing button is only logged, and the rest of the pop-up still works.
void PopupsManager::OnClick(GameObject& popup, const char* path, std::function<void()> action) {
  GameObject* target = popup.Find(path);
  Button* button = target ? target->GetComponent<Button>() : nullptr;
  if (!button) {
    log::Warning("pop-up \"" + popup.name + "\" has no button \"" + path + "\"");
    return;
  }
  button->onClick.AddListener(std::move(action));
}

// ---- opening ----

Routine PopupsManager::WaitForTurn(float delay, bool* mayOpen) {
  // The delay runs before the number is taken, so a delayed request does not hold up others that
  // are ready sooner.
  if (delay > 0) co_await WaitForSeconds{delay};
  int thisPopupTurn = AvailablePopupTurn++;
  // With nothing on screen the request goes ahead at once. Otherwise it waits for its number: the
  // first request takes 0 and opens, the second takes 1 and waits until the first one's close
  // raises CurrentPopupTurn from 0 to 1. Every number taken must therefore be matched by one
  // increment, also when nothing opens, or later waiters never get their turn.
  if (CurrentPopup)
    while (CurrentPopupTurn != thisPopupTurn) co_await NextFrame{};
  *mayOpen = true;
}

// The texts are taken by value because the routine can be suspended long after the caller's
// strings are gone.
Routine PopupsManager::SpawnPopup(std::string type, std::string infoText, std::string functionButtonText, float delay) {
  bool mayOpen = false;
  co_await WaitForTurn(delay, &mayOpen);
  if (!Open(type, infoText, functionButtonText)) ++CurrentPopupTurn;  // nothing opens: the next turn comes
}

GameObject* PopupsManager::Open(const std::string& type, const std::string& infoText,
                                const std::string& functionButtonText) {
  bool loggedIn = _gm && _gm->FacebookConnected;
  const Prefab* prefab = nullptr;
  // A kind whose condition fails matches no later branch either: "rate" with a stored kRate of 1
  // leaves prefab null, and the caller passes the turn on without a warning. Only a missing
  // template or canvas is logged.
  if (type == "rate" && PlayerPrefs::GetInt(StoredKeys::kRate) == 0) prefab = &RatePopupPrefab;
  else if (type == "share" && loggedIn) prefab = &SharePopupPrefab;
  else if (type == "social" && PlayerPrefs::GetInt(StoredKeys::kSocial) == 0) prefab = &SocialPopupPrefab;
  else if (type == "info") prefab = &InfoPopupPrefab;
  else if (type == "mobile") prefab = &MobilePopupPrefab;
  else if (type == "daily") prefab = &DailyPopupPrefab;
  else if (type == "confirmation") prefab = &ConfirmationPopupPrefab;
  if (!prefab) return nullptr;
  if (!_gm || !_gm->PopupCanvas || !prefab->valid()) {
    log::Warning("no template or pop-up canvas for the \"" + type + "\" pop-up");
    return nullptr;
  }
  GameObject* popup = Instantiate(*prefab, {}, 0, _gm->PopupCanvas.get());
  if (!popup) return nullptr;
  CurrentPopup = popup;
  CurrentPopupKind = type;
  // The handlers sit on the pop-up's buttons and may be pressed after this component is gone, so
  // they hold a Ref and test it first.
  Ref<PopupsManager> self = this;
  // Tests self a second time because the action itself may destroy this component.
  auto closeAfter = [self](std::function<void()> action) {
    return [self, action] {
      if (!self) return;
      action();
      if (self) self->Close();
    };
  };
  Ref<LevelUI> ui = _gm->_lui;
  if (type == "rate") {
    OnClick(*popup, "Placeholder/FunctionButton", closeAfter([ui] {
              if (ui) ui->Rate();
            }));
  } else if (type == "share") {
    Ref<FacebookManager> fbm = _gm->_fbm;
    OnClick(*popup, "Placeholder/FunctionButton", closeAfter([fbm] {
              if (fbm) fbm->Share();
            }));
  } else if (type == "social") {
    // Needs no test of self, since closeAfter makes it just before running the action. Storing 1
    // in kSocial keeps this kind from opening again.
    OnClick(*popup, "Placeholder/FunctionButton", closeAfter([self] {
              self->PlayUiSound();
              PlayerPrefs::SetInt(StoredKeys::kSocial, 1);
            }));
    for (const char* network : {"Instagram", "Twitter", "Facebook", "Youtube"}) {
      std::string key = std::string("links.") + network;
      // Setting keys are lower case, so "links.Instagram" is looked up as "links.instagram". The
      // cast to unsigned char matters because tolower is undefined for negative values.
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string link = Engine::Get().settings().GetString(key);
      OnClick(*popup, (std::string("Placeholder/Middle/") + network).c_str(), [self, link] {
        if (!self) return;
        self->PlayUiSound();
        self->OpenLink(link);
      });
    }
  } else if (type == "info" || type == "confirmation") {
    SetText(popup->Find("Placeholder/Info"), infoText);
  } else if (type == "mobile") {
    std::string android = _gm->AndroidAppLink, ios = _gm->iOSAppLink;
    OnClick(*popup, "Placeholder/Buttons/GooglePlay", [self, android] {
      if (self) self->OpenLink(android);
    });
    OnClick(*popup, "Placeholder/Buttons/AppStore", [self, ios] {
      if (self) self->OpenLink(ios);
    });
    // Counted before the close below, so each press of the close button counts once.
    OnClick(*popup, "Placeholder/Close", [self] {
      // While the closing animation runs, closing_ equals CurrentPopup, so further presses are not
      // counted.
      if (self && self->closing_ != self->CurrentPopup)
        PlayerPrefs::SetInt(StoredKeys::kMobileAd, PlayerPrefs::GetInt(StoredKeys::kMobileAd) + 1);
    });
  } else if (type == "daily") {
    WireDaily(*popup);
  }
  // An empty text keeps the label that the template came with.
  if (!functionButtonText.empty()) SetText(popup->Find("Placeholder/FunctionButton/Function"), functionButtonText);
  // These buttons do not close anything themselves. Answer() accepts a press only when question_
  // is this pop-up, which ConfirmationPopup() sets, so a confirmation has to be opened through
  // Ask() and not through SpawnPopup().
  if (type == "confirmation") {
    OnClick(*popup, "Placeholder/FunctionButton", [self] {
      if (self) self->Answer("confirmed");
    });
    OnClick(*popup, "Placeholder/Close", [self] {
      if (self) self->Answer("canceled");
    });
  } else {
    OnClick(*popup, "Placeholder/Close", [self] {
      if (self) self->Close();
    });
  }
  return popup;
}

// ---- closing ----

void PopupsManager::Close() { StartRoutine(ClosePopup()); }

Routine PopupsManager::ClosePopup() {
  Ref<GameObject> popup = CurrentPopup;
  // A second close during the animation ends here, so one pop-up advances the turn only once.
  if (!popup || closing_ == popup) co_return;
  closing_ = popup;
  Animator* animator = popup->GetComponent<Animator>();
  if (animator) animator->SetBool("Close", true);
  PlayUiSound();
  // The animator needs some frames to enter "PopupClose", so the state is awaited before its
  // progress is read; otherwise the time of the previous state could count as finished. The Ref is
  // tested on each frame because the pop-up may be destroyed from elsewhere meanwhile.
  if (animator) {
    while (popup && popup->GetComponent<Animator>()->GetCurrentStateName(0) != "PopupClose") co_await NextFrame{};
    while (popup && popup->GetComponent<Animator>()->GetNormalizedTime(0) < 1.0f) co_await NextFrame{};
  }
  if (popup) Engine::Get().Destroy(popup.get());
  // The turn advances even if the pop-up vanished during the animation, so the queue keeps moving.
  if (CurrentPopup == popup) CurrentPopup.reset();
  ++CurrentPopupTurn;
}

// ---- confirmation ----

void PopupsManager::Ask(const std::string& infoText, const std::string& functionButtonText,
                        ConfirmationAction ifConfirms, ConfirmationAction ifCancels) {
  StartRoutine(ConfirmationPopup(infoText, functionButtonText, std::move(ifConfirms), std::move(ifCancels)));
}

void PopupsManager::Answer(const std::string& result) {
  // Only the question on screen whose routine still waits takes an answer, and only its first one.
  if (!question_ || question_ != CurrentPopup || closing_ == question_ || !ConfirmationResult.empty()) return;
  ConfirmationResult = result;
}

Routine PopupsManager::ConfirmationPopup(std::string infoText, std::string functionButtonText,
                                         ConfirmationAction ifConfirms, ConfirmationAction ifCancels) {
  bool mayOpen = false;
  co_await WaitForTurn(0, &mayOpen);
  Ref<GameObject> question = Open("confirmation", infoText, functionButtonText);
  if (!question) {
    ++CurrentPopupTurn;
    co_return;
  }
  question_ = question;
  // Answer() ignores a press while a result is stored, so one left over from a question that
  // vanished before its routine resumed would block this one.
  ConfirmationResult = "";
  while (question && ConfirmationResult.empty()) co_await NextFrame{};
  if (!question) co_return;  // closed without an answer: neither action runs
  // The result is copied and the shared state cleared before an action runs, so later presses on
  // this question are ignored.
  std::string result = ConfirmationResult;
  ConfirmationResult = "";
  question_.reset();
  if (result == "confirmed") {
    if (ifConfirms) ifConfirms();
  } else {
    if (ifCancels) ifCancels();
    co_await ClosePopup();
  }
}

// ---- daily reward ----

void PopupsManager::CheckDailyReward() {
  std::int64_t now = localclock::NowTicks();
  // With no readable stored time the elapsed time is 0, so only a count of 0 can pay.
  std::int64_t last = now;
  std::string stored = PlayerPrefs::GetString(StoredKeys::kLastOpened);
  if (!stored.empty()) {
    if (auto ticks = localclock::ParseTicks(stored)) last = *ticks;
    else log::Warning("stored \"LastOpened\" is not a time (\"" + stored + "\"): counted as absent");
  }
  // A clock moved back pays nothing, and the stored time is kept, so that moving it forward again
  // pays only once the real day has passed.
  std::int64_t elapsed = now - last;
  int days = PlayerPrefs::GetInt(StoredKeys::kDaysInRow);
  if ((elapsed >= kDailyRewardGap && days < kDailyRewardDays) || days == 0) {
    // Stored before the pop-up is requested, because WireDaily() reads the count back to mark the
    // days.
    PlayerPrefs::SetInt(StoredKeys::kDaysInRow, days + 1);
    GrantDailyColor(days + 1);
    StartRoutine(SpawnPopup("daily", "", "YES", 0));
    RequestNotifications();
  }
  PlayerPrefs::SetString(StoredKeys::kLastOpened, std::to_string(elapsed < 0 ? last : now));
}

// The colour of day `day` is granted together with the count, so a pop-up that never opens loses
// nothing.
void PopupsManager::GrantDailyColor(int day) {
  if (!_gm || day < 1 || day > static_cast<int>(_gm->DailyRewardColors.size())) return;
  ShopManager* shop = _gm->_sm.get();
  if (!shop) return;
  // Days count from 1 and the list from 0, so day 3 grants entry 2.
  const std::string& name = _gm->DailyRewardColors[day - 1];
  int index = Colors::GetColorIndexByName(name);
  if (index < 0) {
    log::Warning("daily reward colour \"" + name + "\" is not in the colour catalogue");
    return;
  }
  if (shop->ColorsData.empty()) shop->LoadColors();
  // Grows a list shorter than the catalogue: index 7 with 5 entries resizes to 8, and entries 5
  // and 6 stay locked as false.
  if (index >= static_cast<int>(shop->ColorsData.size())) shop->ColorsData.resize(index + 1, false);
  shop->ColorsData[index] = true;
  if (_gm->_lui) _gm->_lui->Badge(true);
  shop->SaveColors();
}

// Relies on Open() having checked _gm. With a count of 3, days 1 and 2 get a checkmark in place of
// their colour, day 3 shows its colour, and days 4 and 5 are locked.
void PopupsManager::WireDaily(GameObject& popup) {
  int days = PlayerPrefs::GetInt(StoredKeys::kDaysInRow);
  GameObject* middle = popup.Find("Placeholder/Middle");
  for (size_t i = 0; middle && i < middle->childCount(); ++i) {
    GameObject* child = middle->GetChild(i);
    // The day number comes from the child's name, "Day3" or plain "3" both giving 3, while its
    // colour comes from its position. The children must therefore stand in day order.
    int d = std::atoi(child->name.c_str() + (child->name.rfind("Day", 0) == 0 ? 3 : 0));
    if (i < _gm->DailyRewardColors.size())
      if (GameObject* icon = child->FindChild("ColorIcon"))
        if (Image* image = icon->GetComponent<Image>()) image->color = Colors::GetColor(_gm->DailyRewardColors[i]);
    if (days < d) Show(child->FindChild("Locked"), true);
    if (d < days) {
      Show(child->FindChild("Checkmark"), true);
      Show(child->FindChild("ColorIcon"), false);
    }
  }
  bool loggedIn = _gm->FacebookConnected;
  Show(popup.Find("Placeholder/FunctionButton/Overlay"), !loggedIn);
  // Without a login the overlay is shown and the button gets no action.
  if (loggedIn) {
    Ref<FacebookManager> fbm = _gm->_fbm;
    OnClick(popup, "Placeholder/FunctionButton", [fbm] {
      if (fbm) fbm->ShareDailyReward();
    });
  }
}

// ---- reminders ----

void PopupsManager::RequestNotifications() {
  platform::Notifications service(Engine::Get().options().dataDir);
  // Old reminders are cancelled first so that sets from earlier rewards do not pile up. A reward
  // at 18:00 then reminds at 18:00 the next day and at 06:00 the day after that. A failure is
  // logged and the remaining reminders are still tried.
  if (Status s = service.CancelAll(); !s.ok()) log::Warning("reminders: " + s.message());
  long long now = static_cast<long long>(std::time(nullptr));
  for (long long ahead : kReminderSeconds) {
    platform::Notification n;
    n.Title = kReminderTitle;
    n.Text = kReminderText;
    n.DueUnixSeconds = now + ahead;
    n.DueLocal = platform::LocalTimeText(n.DueUnixSeconds);
    n.SmallIcon = "clock";
    n.SmallIconColor = kReminderIconColor;
    if (Status s = service.Schedule(n); !s.ok()) log::Warning("reminders: " + s.message());
  }
}

// Every template is marked required here, yet Open() still tests the one it needs before use.
ENGINE_REGISTER_COMPONENT(PopupsManager, [](FieldTable<PopupsManager>& t) {
  t.Field("RatePopupPrefab", &PopupsManager::RatePopupPrefab, kRequired)
      .Field("SharePopupPrefab", &PopupsManager::SharePopupPrefab, kRequired)
      .Field("SocialPopupPrefab", &PopupsManager::SocialPopupPrefab, kRequired)
      .Field("InfoPopupPrefab", &PopupsManager::InfoPopupPrefab, kRequired)
      .Field("MobilePopupPrefab", &PopupsManager::MobilePopupPrefab, kRequired)
      .Field("DailyPopupPrefab", &PopupsManager::DailyPopupPrefab, kRequired)
      .Field("ConfirmationPopupPrefab", &PopupsManager::ConfirmationPopupPrefab, kRequired);
});
