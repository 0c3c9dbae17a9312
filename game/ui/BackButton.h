#pragma once
// The device's back key ("Back": Escape, the gamepad's B) for the screen in front: it closes the
// open pop-up, else the shop, the level list, the settings or the credits, else in the drawing phase
// asks whether to quit, and a second press while that question is open quits.
#include "engine/core/Component.h"

class GameManager;

class BackButton : public engine::Component {
 public:
  static constexpr char kQuitQuestion[] = "Are you sure you want to quit the game?";

  engine::Ref<GameManager> _gm;
  bool ExitPressed = false;  // the quit question is open

  void ExitGame();
  void ReturnToGame();

  void Awake() override;
  void Update() override;

 private:
  bool questionShown_ = false;  // the quit question has been on screen since it was asked
};
