#pragma once
// The hub's three lists of colour names (content/catalog/colors.json): the rider and scooter
// colours owned from the start, and the colours the daily reward hands out, day 1 first.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace engine {
template <class T>
class FieldTable;
}

inline constexpr char kColorListsFile[] = "catalog/colors.json";

// The daily reward pop-up has one day per colour, up to this many days in a row.
inline constexpr size_t kDailyRewardDays = 5;

struct ColorLists {
  std::vector<std::string> DefaultCharacterColors;
  std::vector<std::string> DefaultScooterColors;
  std::vector<std::string> DailyRewardColors;
  static void Fields(engine::FieldTable<ColorLists>& t);
};

// Every name must be in the colour catalogue, no list may be empty, and the daily list needs a
// colour for each reward day.
engine::Result<ColorLists> ParseColorLists(std::string_view json, const std::string& fileName);
// relativePath is inside the content folder.
engine::Result<ColorLists> LoadColorLists(std::string_view relativePath = kColorListsFile);
