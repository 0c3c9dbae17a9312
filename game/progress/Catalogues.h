#pragma once
// The three fixed tables of things the player can own or ride: colours, accessories, scooters.
// They are built once, on first use, from constants in the program and never change at run time.
// Positions in them index every stored flag array, so the row order is part of the save format.
// Items are referred to everywhere by name; look-ups compare names exactly and the first match wins.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "game/progress/SaveRecords.h"

namespace engine {
template <class T>
class FieldTable;
}

// A colour with 8-bit channels, as the catalogue stores it. Converts to the engine's float colour
// for tinting.
struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Color32&) const = default;
  constexpr operator engine::Color() const { return engine::Color::FromBytes(r, g, b, a); }  // NOLINT: tints take either
};

struct ColorInfo {
  std::string ColorName;  // the key every other part uses
  Color32 Color;
};

struct AccessoryInfo {
  std::string Name;  // also the name of its sprite in the hub's AccessoriesToSpawn
  std::string Type;  // the slot: "hat", "head", "hand", "glasses", "top", "bottom", "palm"; one worn per slot
  std::int32_t IconSize = 80;  // shop icon width and height, interface units
  float PrevSize = 218.75f;    // preview and leaderboard image size; exactly 218.75 means scale 2.1875 in a level
  std::int32_t SortOrder = 0;  // in a level: sorting order 1000 - SortOrder; previews: descending SortOrder
  std::string SpawnOn;         // rider body part carrying it: "pHead", "pTORSO", "pTopLeg1", "pBottomArm1"
  std::int32_t SpawnRot = 0;   // degrees; previews, and in a level when GameSpawnPos.z is -1
  engine::Vector2 ShopSpawnPos;  // position in the previews, relative to the character image
  engine::Vector3 GameSpawnPos;  // local position on SpawnOn; z other than -1 is the in-level rotation
  bool RemoveHair = false;       // the female head shows the hairless picture while it is worn
  bool ShowInLb = false;         // drawn on the player's leaderboard avatar
};

struct ScooterInfo {
  std::string Name;        // a level names its model by this
  std::int32_t Speed = 0;  // added to the level's Boost for the launch speed
};

// One named picture of a hub list (CharacterHeads, AccessoriesToSpawn, ScootersFrames, ...). Sprite is the
// picture's content path.
struct SpriteWithName {
  std::string Name;
  std::string Sprite;
  static void Fields(engine::FieldTable<SpriteWithName>& t);
};

class Colors {
 public:
  static const std::vector<ColorInfo>& ColorsInfo();  // 20 entries
  // The entry's colour; fully transparent black when no entry has that name.
  static Color32 GetColor(std::string_view colorName);
  static int GetColorIndexByName(std::string_view colorName);  // -1 when missing
};

class Accessories {
 public:
  static const std::vector<AccessoryInfo>& AccessoriesInfo();  // 17 entries
  static int GetIndexByName(std::string_view name);            // -1 when missing
  // The entry's Type; nullptr when missing. Points into the catalogue, which never changes.
  static const std::string* GetTypeByName(std::string_view name);
};

class Scooters {
 public:
  static const std::vector<ScooterInfo>& ScootersInfo();  // 3 entries
  static int GetScooterIndexByName(std::string_view name);  // -1 when missing
};

// The first entry of a hub picture list with that name, or nullptr (FindHead, GetAccessorySprite).
const SpriteWithName* FindSpriteByName(const std::vector<SpriteWithName>& list, std::string_view name);

// Head picture names of the hub's CharacterHeads list.
inline constexpr char kHeadMale[] = "Male";
inline constexpr char kHeadFemale[] = "Female";
inline constexpr char kHeadFemaleNoHair[] = "FemaleNoHair";

// Which head CurrentHead shows: "Male" for a male profile; for a female one "FemaleNoHair" while a
// worn accessory removes the hair (the hub's RemoveHair flag), else "Female".
const char* CurrentHeadName(save::PlayerGender gender, bool removeHair);
