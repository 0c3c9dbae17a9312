#pragma once
// Level scenes are named "level", one separator character, then the level number: "level_12".
#include <optional>
#include <string>

namespace scenes {

inline constexpr int kBoot = 0;
inline constexpr int kCharacterCreator = 1;
inline constexpr int kLoading = 2;
inline constexpr int kFirstLevel = 3;

inline bool IsLevelScene(const std::string& name) { return name.rfind("level", 0) == 0; }

// The level number N of a level scene, or none when the name is not "level" + separator + digits.
inline std::optional<int> LevelNumber(const std::string& name) {
  if (!IsLevelScene(name) || name.size() < 7) return std::nullopt;
  int n = 0;
  for (size_t i = 6; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || n > 100000) return std::nullopt;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

}  // namespace scenes
