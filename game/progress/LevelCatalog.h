#pragma once
// The level catalogue file: one Level record per level, in play order, under "AllLevels".
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "game/progress/Level.h"

inline constexpr char kLevelCatalogFile[] = "catalog/levels.json";

// Reads and checks the catalogue: scooter and accessory names must exist in their catalogues,
// openers must be levels of the file, ink and star thresholds must not be negative and the
// thresholds must rise from one star to three. The first problem found is the message.
engine::Result<std::vector<Level>> ParseLevelCatalog(std::string_view json, const std::string& fileName);
// relativePath is inside the content folder.
engine::Result<std::vector<Level>> LoadLevelCatalog(std::string_view relativePath = kLevelCatalogFile);
