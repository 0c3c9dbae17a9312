#include "game/progress/Level.h"

#include "engine/core/ComponentRegistry.h"

void Level::Fields(engine::FieldTable<Level>& t) {
  using engine::kRequired;
  t.Field("Name", &Level::Name, kRequired)
      .Field("Idea", &Level::Idea)
      .Field("DefaultMaterial", &Level::DefaultMaterial, kRequired)
      .Field("HasToBeUnlocked", &Level::HasToBeUnlocked)
      .Field("Scooter", &Level::Scooter)
      .Field("Boost", &Level::Boost, kRequired)
      .Field("Star1Threshold", &Level::Star1Threshold, kRequired)
      .Field("Star2Threshold", &Level::Star2Threshold, kRequired)
      .Field("Star3Threshold", &Level::Star3Threshold, kRequired)
      .Field("UnlockedByLevels", &Level::UnlockedByLevels)
      .Field("AccessoriesDrop", &Level::AccessoriesDrop)
      .Field("LevelListColor", &Level::LevelListColor, kRequired);
}

void ApplySavedProgress(Level& level, const save::LevelData& saved) {
  level.BestScore = saved.BestScore;
  level.BestTime = saved.BestTime;
  level.Completed = saved.Completed;
  level.Unlocked = saved.Unlocked;
  level.LevelLines = saved.LevelLines;
  level.MaterialInfo = saved.MaterialInfo;
  level.ConfirmedPickups = saved.ConfirmedPickups;
}

save::LevelData SavedProgressOf(const Level& level) {
  save::LevelData saved;
  saved.BestScore = level.BestScore;
  saved.BestTime = level.BestTime;
  saved.Completed = level.Completed;
  saved.Unlocked = level.Unlocked;
  saved.LevelLines = level.LevelLines;
  saved.MaterialInfo = level.MaterialInfo;
  saved.ConfirmedPickups = level.ConfirmedPickups;
  return saved;
}
