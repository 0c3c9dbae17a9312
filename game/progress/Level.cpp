/*
 * Connects a level record to its two sources: the field table reads the authored values from the
 * catalogue, and two copy functions carry progress from and to the level file's record. The
 * catalogue has to be read first, with the saved values applied on top. A progress field added
 * later must be copied in both functions, or it is lost on the next load or save.
 */
#include "game/progress/Level.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"

void Level::Fields(engine::FieldTable<Level>& t) {
  using engine::kRequired;
  // The fields left optional have a usable default in the struct, such as scooter1 for Scooter or
  // an empty list of openers.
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
  // The lines are copied first and clamped in the record, so `saved` stays untouched. For a line
  // of 5 points, a stored Distance of 9 becomes 5 and -3 becomes 0.
  level.LevelLines = saved.LevelLines;
  // A stroke costs one per point after the first: a stored cost outside that (damage, an edit) is
  // cut to it, so no sum of stored costs can overflow or hand out ink.
  for (save::Line& line : level.LevelLines)
    line.Distance = std::clamp<int>(line.Distance, 0, static_cast<int>(line.LinePositions.size()));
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
