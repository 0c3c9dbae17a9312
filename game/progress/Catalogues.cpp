/*
 * Holds the colour, accessory and scooter tables and finds rows by name. Each table is a static
 * inside its accessor, filled by a Build function on the first call. The look-ups share
 * IndexByName, a linear scan that yields a position or -1, and the functions that return an
 * entry's data turn -1 into a null pointer or an empty colour. References into these tables stay
 * valid for the rest of the run.
 */
#include "game/progress/Catalogues.h"

#include "engine/core/ComponentRegistry.h"

namespace {

// nameOf picks the key out of a row. The callers' lambdas spell out a const std::string& return
// type, because a deduced one would copy the string for every row compared.
template <class Info, class NameOf>
int IndexByName(const std::vector<Info>& table, std::string_view name, NameOf nameOf) {
  for (size_t i = 0; i < table.size(); ++i)
    if (nameOf(table[i]) == name) return static_cast<int>(i);
  return -1;
}

// Add new colours at the end. "blue1" is at position 6; a row inserted above it would move it to
// 7, and flags stored by position would then belong to the wrong colours. Each row has alpha 255,
// so the alpha 0 that GetColor returns for an unknown name cannot be mistaken for an entry.
std::vector<ColorInfo> BuildColors() {
  return {
      {"red1", {242, 65, 52, 255}},    {"red2", {235, 30, 30, 255}},     {"pink1", {231, 28, 97, 255}},
      {"purple1", {155, 38, 175, 255}}, {"purple2", {102, 58, 181, 255}}, {"purple3", {61, 79, 179, 255}},
      {"blue1", {32, 149, 242, 255}},   {"blue2", {2, 167, 242, 255}},    {"blue3", {0, 186, 210, 255}},
      {"green1", {0, 148, 135, 255}},   {"green2", {75, 174, 79, 255}},   {"green3", {138, 194, 72, 255}},
      {"green4", {203, 218, 55, 255}},  {"yellow1", {254, 234, 58, 255}}, {"yellow2", {254, 192, 6, 255}},
      {"orange1", {253, 150, 0, 255}},  {"orange2", {253, 86, 32, 255}},  {"brown1", {120, 84, 71, 255}},
      {"grey1", {157, 157, 157, 255}},  {"grey2", {95, 124, 138, 255}},
  };
}

// Takes its arguments in the column order of the table below, which differs from the member order
// of AccessoryInfo. Assigning by name keeps the rows correct if the members are ever reordered.
AccessoryInfo MakeAccessory(const char* name, const char* type, const char* spawnOn, engine::Vector2 shopSpawnPos,
                            int spawnRot, int iconSize, float prevSize, bool removeHair, engine::Vector3 gameSpawnPos,
                            int sortOrder, bool showInLb) {
  AccessoryInfo a;
  a.Name = name;
  a.Type = type;
  a.SpawnOn = spawnOn;
  a.ShopSpawnPos = shopSpawnPos;
  a.SpawnRot = spawnRot;
  a.IconSize = iconSize;
  a.PrevSize = prevSize;
  a.RemoveHair = removeHair;
  a.GameSpawnPos = gameSpawnPos;
  a.SortOrder = sortOrder;
  a.ShowInLb = showInLb;
  return a;
}

// Rotation example: "cap" has z -1, so its spawn rotation of 3 degrees also applies in a level,
// while "watch" has z 0 and is turned 47 degrees in previews but 0 in a level. Sort order example:
// "watch" with 2 gets 998 in a level and so lies above "beanie", whose 3 gives 997. As with the
// colours, new rows belong at the end.
std::vector<AccessoryInfo> BuildAccessories() {
  constexpr bool yes = true, no = false;
  // Columns: name, type, spawn-on, shop position, spawn rotation, icon size, preview size,
  // removes hair, in-level position (z: rotation, -1 = use the spawn rotation), sort order, on leaderboard.
  return {
      MakeAccessory("beanie", "hat", "pHead", {-58, 305}, 0, 120, 218.75f, yes, {-0.45f, 1.6f, -1}, 3, yes),
      MakeAccessory("cap", "hat", "pHead", {-28, 335}, 3, 130, 218.75f, no, {0.4f, 2.6f, -1}, 3, yes),
      MakeAccessory("beret", "hat", "pHead", {-48, 335}, 0, 130, 218.75f, no, {-0.15f, 2.55f, -1}, 3, yes),
      MakeAccessory("fedora", "hat", "pHead", {-45, 360}, 0, 90, 218.75f, no, {0, 3.37f, -1}, 3, yes),
      MakeAccessory("asianHat", "hat", "pHead", {-45, 320}, 0, 110, 218.75f, yes, {0, 2, -1}, 3, yes),
      MakeAccessory("chef", "hat", "pHead", {-45, 382}, 2, 80, 218.75f, yes, {-0.05f, 4.05f, -1}, 3, yes),
      MakeAccessory("helmet", "hat", "pHead", {-49, 261}, 0, 120, 218.75f, no, {-0.15f, 0.2f, -1}, 3, yes),
      MakeAccessory("bandana", "head", "pHead", {-43, 205}, 0, 110, 218.75f, no, {0.03f, -1.6f, -1}, 5, yes),
      MakeAccessory("mask", "head", "pHead", {-45.75f, 261.25f}, 0, 110, 218.75f, yes, {-0.04f, 0.14f, -1}, 5, yes),
      MakeAccessory("sweatbandHead", "head", "pHead", {-48.5f, 273}, 0, 130, 218.75f, no, {-0.15f, 0.55f, -1}, 5, yes),
      MakeAccessory("sweatbandHand", "hand", "pBottomArm1", {-60, 25}, 47, 400, 109.375f, no, {0.22f, -0.525f, 0}, 2, no),
      MakeAccessory("watch", "hand", "pBottomArm1", {-60, 25}, 47, 400, 109.375f, no, {0.22f, -0.525f, 0}, 2, no),
      MakeAccessory("glassesHead", "glasses", "pHead", {-29.5f, 265}, 0, 180, 218.75f, no, {0.48f, 0.35f, -1}, 4, yes),
      MakeAccessory("glassesShirt", "top", "pTORSO", {-8, 155}, 0, 360, 218.75f, no, {1.05f, 2.25f, -1}, 6, no),
      MakeAccessory("glassesPants", "bottom", "pTopLeg1", {-43, -70}, 0, 360, 218.75f, no, {0.2f, 1.5f, -1}, 7, no),
      MakeAccessory("fidgetSpinner1", "palm", "pBottomArm1", {-40, 10}, 85, 200, 109.375f, no, {0.3f, -1.25f, 9}, 1, no),
      MakeAccessory("fidgetSpinner2", "palm", "pBottomArm1", {-40, 10}, 130, 200, 109.375f, no, {0.3f, -1.25f, 9}, 1, no),
  };
}

std::vector<ScooterInfo> BuildScooters() { return {{"scooter1", 70}, {"scooter2", 95}, {"scooter3", 120}}; }

}  // namespace

void SpriteWithName::Fields(engine::FieldTable<SpriteWithName>& t) {
  t.Field("Name", &SpriteWithName::Name, engine::kRequired).Field("Sprite", &SpriteWithName::Sprite, engine::kRequired);
}

const std::vector<ColorInfo>& Colors::ColorsInfo() {
  // A static local is initialised once, even when several threads make the first call, and does
  // not depend on the order in which other files' globals are set up.
  static const std::vector<ColorInfo> table = BuildColors();
  return table;
}

Color32 Colors::GetColor(std::string_view colorName) {
  int i = GetColorIndexByName(colorName);
  // The -1 must be caught before indexing: as an unsigned index it would lie far outside the
  // table.
  return i < 0 ? Color32{} : ColorsInfo()[i].Color;
}

int Colors::GetColorIndexByName(std::string_view colorName) {
  return IndexByName(ColorsInfo(), colorName, [](const ColorInfo& c) -> const std::string& { return c.ColorName; });
}

const std::vector<AccessoryInfo>& Accessories::AccessoriesInfo() {
  static const std::vector<AccessoryInfo> table = BuildAccessories();
  return table;
}

int Accessories::GetIndexByName(std::string_view name) {
  return IndexByName(AccessoriesInfo(), name, [](const AccessoryInfo& a) -> const std::string& { return a.Name; });
}

const std::string* Accessories::GetTypeByName(std::string_view name) {
  int i = GetIndexByName(name);
  // The address of the table's own string, not of a copy, so callers may keep it.
  return i < 0 ? nullptr : &AccessoriesInfo()[i].Type;
}

const std::vector<ScooterInfo>& Scooters::ScootersInfo() {
  static const std::vector<ScooterInfo> table = BuildScooters();
  return table;
}

int Scooters::GetScooterIndexByName(std::string_view name) {
  return IndexByName(ScootersInfo(), name, [](const ScooterInfo& s) -> const std::string& { return s.Name; });
}

// The result points into the caller's list, so it is valid only while that list exists and is not
// resized; do not pass a temporary.
const SpriteWithName* FindSpriteByName(const std::vector<SpriteWithName>& list, std::string_view name) {
  int i = IndexByName(list, name, [](const SpriteWithName& s) -> const std::string& { return s.Name; });
  return i < 0 ? nullptr : &list[i];
}

// removeHair matters for the female head only: a male profile gives "Male" even when it is true.
// Any gender value other than male ends at a female head.
const char* CurrentHeadName(save::PlayerGender gender, bool removeHair) {
  if (gender == save::PlayerGender::male) return kHeadMale;
  if (gender == save::PlayerGender::female && removeHair) return kHeadFemaleNoHair;
  return kHeadFemale;
}
