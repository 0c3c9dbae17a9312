#pragma once
// The main menu: the game's title with Play (the last opened level), Levels, Shop and Settings; the
// menu playlist; the daily bonus, counted in days in a row since the last bonus; and the menu's own
// pop-ups (award, info, invite, rate, daily bonus), one at a time through a queue of turns.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "game/social/LocalClock.h"

class GameManager;

class MainMenuManager : public engine::Component {
 public:
  static constexpr float kDailyBonusDelaySeconds = 0.5f;  // game time after the menu starts
  static constexpr int kUnmaxedDays = 5;                  // the template's day markers

  engine::Prefab GameManagerPrefab;
  engine::Ref<GameManager> _gm;
  engine::Ref<engine::GameObject> PopupCanvas;
  engine::Prefab AwardPopupPrefab, InfoPopupPrefab, InvitePopupPrefab, RatePopupPrefab, DailyBonusPopupPrefab;
  engine::Ref<engine::GameObject> PlayButton, LevelsButton, ShopButton, SettingsButton;
  bool PopupActive = false;
  bool PopupJustClosed = false;
  int CurrentPopupTurn = 0;

  void Start() override;

  void AwardPopup(std::string infoText, int awardAmount);
  void InfoPopup(std::string infoText);
  void InvitePopup();
  void RatePopup();
  void DailyBonusPopup(int day);
  void CheckDailyBonus();
  engine::Routine WaitDailyBonus();
  static void SaveLastTimePlayed();
  // The six date keys of the last bonus.
  static void StoreLastBonusTime(const LocalDateTime& time);
  int GetPopupTurn() const { return PopupActive ? CurrentPopupTurn + 1 : CurrentPopupTurn; }
  bool CheckIfCanPopup(const std::string& type, const std::string& infoText, int awardAmount, int popupTurn);
  engine::Routine PopupAfter(std::string type, std::string infoText, int awardAmount, int popupTurn);
  // The press of a close button: closes the pop-up that button belongs to.
  void ClosePopup(engine::Ref<engine::GameObject> popup);
  engine::Routine ClosePopupWait(engine::Ref<engine::GameObject> popup);

  // The menu's buttons.
  void Play();
  void OpenHubScreen(const char* handler);
  // The kind of the open pop-up ("daily", "award", ...), or "" when none is.
  const std::string& OpenKind() const { return openKind_; }

 private:
  engine::GameObject* Spawn(const engine::Prefab& prefab, const char* name, const char* kind);
  void PlaySound(const char* name);

  std::string openKind_;
};
