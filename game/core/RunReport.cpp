// The game's fields of the headless run report.
#include "engine/core/Engine.h"
#include "engine/core/Report.h"
#include "game/core/GameManager.h"
#include "game/drawing/Drawing.h"
#include "game/level/LevelManager.h"

using namespace engine;

namespace {
LevelManager* CurrentLevelManager() { return GameManager::gm ? GameManager::gm->_lm.get() : nullptr; }

const bool kRegistered = [] {
  report::Add("LevelState", [] { return GameManager::gm ? report::String(GameManager::gm->LevelState) : "null"; });
  report::Add("CurrentLevel", [] { return GameManager::gm ? report::Integer(GameManager::gm->CurrentLevel) : "null"; });
  report::Add("MaterialAmount", [] {
    LevelManager* lm = CurrentLevelManager();
    return lm ? report::Integer(lm->MaterialAmount) : "null";
  });
  report::Add("TotalDistance", [] {
    LevelManager* lm = CurrentLevelManager();
    return lm && lm->Drawing ? report::Integer(lm->Drawing->TotalDistance) : "null";
  });
  report::Add("LevelLines", [] {
    LevelManager* lm = CurrentLevelManager();
    return lm ? report::Integer(static_cast<long long>(lm->LevelLines.size())) : "null";
  });
  return true;
}();
}  // namespace
