#pragma once
// The type and library names the save files record beside each class. Readers ignore them
// (records are matched by member names and types); writers use exactly these.
#include <string_view>

namespace save::names {

inline constexpr std::string_view kGameLibrary = "Pellavia, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr std::string_view kEngineLibrary =
    "Pellavia.Engine, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr std::string_view kPlayerData = "PlayerData";
inline constexpr std::string_view kPlayerGender = "PlayerGender";
inline constexpr std::string_view kLevelData = "LevelData";
inline constexpr std::string_view kLine = "Line";
inline constexpr std::string_view kLineArray = "Line[]";
inline constexpr std::string_view kAccessorySave = "AccessorySave";
inline constexpr std::string_view kVector2 = "Pellavia.Engine.Vector2";
inline constexpr std::string_view kVector2Array = "Pellavia.Engine.Vector2[]";

}  // namespace save::names
