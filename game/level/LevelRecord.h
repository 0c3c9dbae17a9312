#pragma once
// The catalogue record of the level being played (AllLevels[CurrentLevel]), or nullptr when there is
// no hub or the index is outside the catalogue.
#include "game/core/GameManager.h"
#include "game/progress/LevelsManager.h"

inline Level* CurrentLevelRecord() {
  GameManager* gm = GameManager::gm.get();
  LevelsManager* lms = gm ? gm->_lms.get() : nullptr;
  if (!lms || gm->CurrentLevel < 0 || gm->CurrentLevel >= static_cast<int>(lms->AllLevels.size())) return nullptr;
  return &lms->AllLevels[gm->CurrentLevel];
}
