#pragma once
// The settings screen: sign-in state and buttons for the social network and the game-services
// platform, sharing and invitations, the platform's achievements and leaderboards screens, the
// credits, links, the version and the player's identifier, and the progress reset. Each showing
// reports the two running totals to the platform's leaderboards and refreshes the screen.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class GameManager;

class SettingsUI : public engine::Component {
 public:
  static constexpr char kResetQuestion[] =
      "Are you sure you want to reset all your progress? Unlocked colors, accessories, level progress and player "
      "data will be lost.";

  engine::Ref<GameManager> _gm;
  engine::Ref<engine::GameObject> Right, Left, Bottom;

  void FacebookLogin();
  void GoogleLogin();
  void Share();
  void ShowAchievements();
  void ShowLeaderboards();
  void OpenCredits();
  void CloseCredits();
  void ResetProgress();
  void OpenLink(const std::string& url);
  void Invite();
  // The window fills the screen or goes back to a window; the caption names what a tap does next.
  void ToggleFullscreen();

  void RefreshSettings();
  void PostInfoToLeaderboards();
  void ConfirmReset();
  // Wait for the hub's connected flag to be set (login) or cleared (logout), or for any answer to a
  // login; then refresh the screen when asked. One wait of each kind at a time.
  engine::Routine WaitForFacebook(bool login, bool refresh);
  engine::Routine WaitForGoogle(bool login, bool refresh);

  void Awake() override;
  void OnEnable() override;

 private:
  void FindGroups();
  void Wire(engine::GameObject* group, const char* path, void (SettingsUI::*action)());
  void PlayUiSound();
  engine::RoutineHandle facebookWaitCo_, googleWaitCo_;
  int facebookAnswersBefore_ = 0, googleAnswersBefore_ = 0;
};
