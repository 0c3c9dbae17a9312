#pragma once
// The level screen's handlers on the hub: drawing tools, Play, pause and resume, restart, loading
// another level, and putting every hub screen back into its start state after a scene change.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/social/Ads.h"

class GameManager;
class Ink;
class LevelManager;

namespace engine {
class Image;
}

class LevelUI : public engine::Component {
 public:
  engine::Ref<GameManager> _gm;
  engine::Ref<LevelManager> _lm;
  float LastTimeScale = 1;

  void Start() override;
  void OnDestroy() override;

  void Draw();
  void Play();
  void ClearDrawing();
  void UndoDrawing();
  void RedoDrawing();
  void RefreshMaterialAmount();
  // The ink counter follows this level's ink from now on.
  void FollowInk(Ink& ink);
  void RefreshScore(bool start);
  void Pause();
  void Resume();
  void Restart();
  void LoadLevel(int levelIndex);
  void LoadSceneNum(int num);
  void ResetUI();
  void Dismount();
  void StartTiltRight();
  void StopTiltRight();
  void StartTiltLeft();
  void StopTiltLeft();

  // The handler a screen button names in its HubButton; empty for an unknown name.
  std::function<void()> Handler(const std::string& name);
  static const std::vector<std::string>& HandlerNames();

  // Fades a picture out by `speed` of 255 per frame.
  engine::Routine FadeOut(engine::Ref<engine::Image> picture, int speed);

  // Stores "rate" = 1 and opens the store page (the hub's AppLink).
  void Rate();
  // Opens a link in the system's browser; the empty link does nothing.
  void OpenLink(const std::string& link);
  // Stores "ShowBadge" and shows or hides the shop's two badges.
  void Badge(bool display);

  // The drawing screen's menu and the screens it opens (LevelMenus.cpp). Opening a screen sets the
  // phase to its name; closing it returns to the phase it was opened from ("drawing" from the menu,
  // "playing" from the pause window, "completed" from the ending).
  void OpenOrCloseMenu();
  void OpenShop();
  void CloseShop();
  void OpenLevelsMenu();
  void CloseLevelsMenu();
  void OpenSettings();
  void CloseSettings();
  // A level list entry: leaves a paused run behind, then loads the level.
  void LoadLevelFromList(int levelIndex);
  // Handlers of the menus for HubButton; empty for other names.
  std::function<void()> MenuHandler(const std::string& name);
  static const std::vector<std::string>& MenuHandlerNames();
  // The accessory drop panel's button: collects the drop, after a rewarded video when one was ready.
  void CollectAccessories(bool adLoaded);
  engine::Routine WaitTillWatchesDropAd(AdTicket video);
  engine::RoutineHandle CollectDropCo;

 private:
  engine::Routine SwapScreens();
  // Shows a screen and sets its opening flag; remembers the phase to return to.
  void OpenScreen(const engine::Ref<engine::GameObject>& screen, const char* flag, const char* phase, std::string& returnPhase);
  void CloseScreen(const engine::Ref<engine::GameObject>& screen, std::string& returnPhase);
  bool registered_ = false;
  std::string shopReturnPhase_ = "drawing", levelsReturnPhase_ = "drawing", settingsReturnPhase_ = "drawing";
};
