#include "game/progress/LevelsManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "game/core/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/progress/LevelCatalog.h"
#include "game/progress/SaveCodec.h"
#include "game/progress/SaveFiles.h"

using namespace engine;

void LevelsManager::Awake() {
  auto catalog = LoadLevelCatalog();
  if (!catalog) log::Error(catalog.error());
  else AllLevels = std::move(catalog.value());
  LoadLevels();
}

void LevelsManager::LoadLevels() {
  auto saved = SaveFiles::Load<std::vector<save::LevelData>>(SaveFiles::kLevels, save::DecodeLevelsData);
  if (!saved) return;
  // Entries beyond the catalogue are ignored; a shorter file leaves the remaining levels as they are.
  for (size_t i = 0; i < AllLevels.size() && i < saved->size(); ++i) ApplySavedProgress(AllLevels[i], (*saved)[i]);
}

void LevelsManager::SaveLevels() {
  GameManager* gm = GameManager::gm.get();
  int current = gm ? gm->CurrentLevel : -1;
  LevelManager* lm = gm ? gm->_lm.get() : nullptr;
  std::vector<save::LevelData> data;
  data.reserve(AllLevels.size());
  for (size_t i = 0; i < AllLevels.size(); ++i) {
    if (static_cast<int>(i) == current && lm) AllLevels[i].LevelLines = lm->LevelLines;
    data.push_back(SavedProgressOf(AllLevels[i]));
  }
  SaveFiles::Write(SaveFiles::kLevels, save::EncodeLevelsData(data));
  ++saveCount;
}

ENGINE_REGISTER_COMPONENT(LevelsManager, nullptr);
