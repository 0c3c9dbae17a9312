#pragma once
// The drawing screen's title: the number and name of the level being played ("LEVEL 3 - Mind the
// Drop"), kept up to date as levels are loaded.
#include "engine/core/Component.h"

class GameManager;

class LevelTitle : public engine::Component {
 public:
  engine::Ref<GameManager> _gm;

  void Start() override;
  void Update() override;

 private:
  int shownLevel_ = -2;  // the level whose title is shown; -2 before the first
};
