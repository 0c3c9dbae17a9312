#pragma once
// The level screen's handlers on the hub: drawing tools, Play, pause and resume, restart, loading
// another level, and putting every hub screen back into its start state after a scene change.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

class GameManager;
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
  // The accessory drop panel's button: collects the drop, after a rewarded video when one was ready.
  void CollectAccessories(bool adLoaded);
  engine::Routine WaitTillWatchesDropAd(bool watch);
  engine::RoutineHandle CollectDropCo;

 private:
  engine::Routine SwapScreens();
  bool registered_ = false;
};
