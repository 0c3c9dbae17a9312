/*
 * Joins the shared prefix and a level number, so 3 gives "level_3".
 */
#include "protocol/Fields.h"

namespace stats {

std::string LevelTable(int levelNumber) { return std::string(kLevelTablePrefix) + std::to_string(levelNumber); }

}  // namespace stats
