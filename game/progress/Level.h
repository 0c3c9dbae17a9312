#pragma once
// One record of the level catalogue (LevelsManager.AllLevels, in play order): the level's own
// values from content/catalog/levels.json, with the player's saved progress merged in.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/progress/SaveRecords.h"

namespace engine {
template <class T>
class FieldTable;
}

struct Level {
  std::int32_t DefaultMaterial = 0;  // ink the level starts with
  std::int32_t BestScore = 0;        // saved
  float BestTime = 0;                // saved; 0: no time yet
  bool Completed = false;            // saved
  bool HasToBeUnlocked = false;      // needs a watched video ad before it can be played
  bool Unlocked = false;             // saved: the video-ad unlock was granted
  std::string Scooter = "scooter1";  // scooter catalogue name
  float Boost = 0;                   // added to the scooter's Speed for the launch; may be negative
  std::int32_t ConfirmedPickups = 0;  // saved; the stars derive from it
  std::int32_t Star1Threshold = 0;    // ConfirmedPickups needed for one, two, three stars
  std::int32_t Star2Threshold = 0;
  std::int32_t Star3Threshold = 0;
  std::vector<std::int32_t> UnlockedByLevels;  // levels whose completion opens this one (the previous one is added at run time)
  std::vector<std::string> AccessoriesDrop;    // accessory names awarded on completion
  std::vector<bool> MaterialInfo;              // saved: one per ink pickup, collected
  std::vector<save::Line> LevelLines;          // saved: the player's drawing
  engine::Color LevelListColor;                // background of the level's entry in the level list

  // For the people making levels; the game shows neither.
  std::string Name;  // a short title
  std::string Idea;  // the one idea the level teaches or tests

  // The catalogue's own fields as levels.json holds them; the saved fields come from the save file.
  static void Fields(engine::FieldTable<Level>& t);
};

// Copies the seven saved fields into the record; the saved arrays replace the record's outright.
void ApplySavedProgress(Level& level, const save::LevelData& saved);
// The seven saved fields of the record, as the level file stores them.
save::LevelData SavedProgressOf(const Level& level);
