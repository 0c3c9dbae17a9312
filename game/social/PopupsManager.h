#pragma once
// The level screen's pop-up windows (rate, share, social pages, info, phone editions, daily reward,
// confirmation), one at a time in the order they were asked for; the daily reward check on every
// level load; the reminder notifications.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"

class GameManager;

class PopupsManager : public engine::Component {
 public:
  using ConfirmationAction = std::function<void()>;

  engine::Ref<GameManager> _gm;
  engine::Prefab RatePopupPrefab, SharePopupPrefab, SocialPopupPrefab, InfoPopupPrefab, MobilePopupPrefab,
      DailyPopupPrefab, ConfirmationPopupPrefab;

  int CurrentPopupTurn = 0;    // requests finished: closed, or skipped because they did not apply
  int AvailablePopupTurn = 0;  // requests that have drawn a turn
  engine::Ref<engine::GameObject> CurrentPopup;
  std::string CurrentPopupKind;    // the kind of CurrentPopup while it exists
  std::string ConfirmationResult;  // "", "confirmed" or "canceled": the answer to the question on screen

  void Awake() override;
  // Tells the player, once, in the info pop-up when their progress is not being saved (a second
  // copy of the game, a data folder that can't be written, a full disk).
  void Update() override;

  // Timed routine: opens a pop-up of kind `type` after `delay` seconds of game time, in turn.
  engine::Routine SpawnPopup(std::string type, std::string infoText, std::string functionButtonText, float delay);
  // Timed routine: closes CurrentPopup with its closing animation. A pop-up closes once: a second
  // close while it is closing does nothing.
  engine::Routine ClosePopup();
  // Timed routine: asks a yes/no question and runs ifConfirms or ifCancels (either may be empty).
  // A confirmed question stays open (the confirm actions leave the level or the game); a cancelled
  // one closes. Closed without an answer (the back button), it runs neither.
  engine::Routine ConfirmationPopup(std::string infoText, std::string functionButtonText, ConfirmationAction ifConfirms,
                                    ConfirmationAction ifCancels);
  // The entry points for buttons and other screens: start the routines above on this component.
  void Close();
  void Ask(const std::string& infoText, const std::string& functionButtonText, ConfirmationAction ifConfirms,
           ConfirmationAction ifCancels = {});

  // On every level load: counts a new day of the daily reward and grants its colour.
  void CheckDailyReward();
  // Replaces the scheduled reminders with the two daily-reward reminders.
  void RequestNotifications();

  // The kind of the pop-up on screen, or "" when none is.
  std::string OpenKind() const { return CurrentPopup ? CurrentPopupKind : std::string(); }

 private:
  engine::Routine WaitForTurn(float delay, bool* mayOpen);
  engine::GameObject* Open(const std::string& type, const std::string& infoText, const std::string& functionButtonText);
  void WireDaily(engine::GameObject& popup);
  void GrantDailyColor(int day);
  void OnClick(engine::GameObject& popup, const char* path, std::function<void()> action);
  void Answer(const std::string& result);
  void OpenLink(const std::string& link);
  void PlayUiSound();

  engine::Ref<engine::GameObject> closing_;   // the pop-up whose closing animation runs
  engine::Ref<engine::GameObject> question_;  // the confirmation whose routine waits for an answer
};
