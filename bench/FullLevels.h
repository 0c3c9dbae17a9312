/*
 * Builds its level records from loop indices alone, so every call returns an equal, independent
 * vector.
 */
#pragma once
// A levels file at full size: 30 levels x 20 strokes x 100 points, every level completed.
#include <vector>

#include "game/progress/SaveRecords.h"

inline std::vector<save::LevelData> FullLevels() {
  std::vector<save::LevelData> levels(30);
  for (std::size_t l = 0; l < levels.size(); ++l) {
    levels[l].BestScore = static_cast<std::int32_t>(1000 + l);
    levels[l].BestTime = 10.5f + static_cast<float>(l);
    levels[l].Completed = true;
    levels[l].MaterialInfo.assign(5, true);
    for (int s = 0; s < 20; ++s) {
      save::Line line;
      line.Distance = 100;
      for (int p = 0; p < 100; ++p) {
        // Level 2, stroke 3 is a flat line at y = 3 - 1 = 2, with x from 0 to 24.75.
        line.LinePositions.push_back({0.25f * static_cast<float>(p), static_cast<float>(s) - 0.5f * static_cast<float>(l)});
      }
      // Moved to spare copying 100 points; the next pass declares a fresh line.
      levels[l].LevelLines.push_back(std::move(line));
    }
  }
  return levels;
}
