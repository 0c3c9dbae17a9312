/*
 * Writes the level's number and name into the Text on its own object, comparing the hub's
 * CurrentLevel each frame and rewriting on a change; an index outside the catalogue empties the
 * label.
 */
#include "game/level/LevelTitle.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/progress/LevelsManager.h"

using namespace engine;

void LevelTitle::Start() { _gm = GameManager::gm; }

void LevelTitle::Update() {
  if (!_gm || _gm->CurrentLevel == shownLevel_) return;
  // Noted before the lookups, so a failed one is not retried until the level changes.
  shownLevel_ = _gm->CurrentLevel;
  auto* label = GetComponent<Text>();
  if (!label) return;
  const LevelsManager* lms = _gm->_lms.get();
  int i = _gm->CurrentLevel;
  if (!lms || i < 0 || i >= static_cast<int>(lms->AllLevels.size())) {
    label->text.clear();
    return;
  }
  label->text = "LEVEL " + std::to_string(i + 1) + " - " + lms->AllLevels[static_cast<size_t>(i)].Name;
}

ENGINE_REGISTER_COMPONENT(LevelTitle, nullptr);
