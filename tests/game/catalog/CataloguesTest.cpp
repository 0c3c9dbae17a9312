/*
 * Holds the colour, accessory and scooter tables to full copies of their rows written out here.
 * Each table is walked by index beside its copy and each name is looked up again, so values and
 * order are both fixed: a lookup returns the row's position. The remaining tests cover what
 * surrounds the tables: names that miss, the conversion to the engine's colour, sprite lists found
 * by name or read from JSON, and the choice of the head's name.
 */
#include "game/progress/Catalogues.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"

namespace {

struct ColorRow {
  const char* name;
  int r, g, b, a;
};

// Must match the catalogue in order as well as content. A colour inserted after "red1" there, for
// instance, moves "red2" from index 1 to 2 and fails here until the same row is added in the same
// place.
const ColorRow kColorRows[] = {
    {"red1", 242, 65, 52, 255},    {"red2", 235, 30, 30, 255},     {"pink1", 231, 28, 97, 255},
    {"purple1", 155, 38, 175, 255}, {"purple2", 102, 58, 181, 255}, {"purple3", 61, 79, 179, 255},
    {"blue1", 32, 149, 242, 255},   {"blue2", 2, 167, 242, 255},    {"blue3", 0, 186, 210, 255},
    {"green1", 0, 148, 135, 255},   {"green2", 75, 174, 79, 255},   {"green3", 138, 194, 72, 255},
    {"green4", 203, 218, 55, 255},  {"yellow1", 254, 234, 58, 255}, {"yellow2", 254, 192, 6, 255},
    {"orange1", 253, 150, 0, 255},  {"orange2", 253, 86, 32, 255},  {"brown1", 120, 84, 71, 255},
    {"grey1", 157, 157, 157, 255},  {"grey2", 95, 124, 138, 255},
};

TEST(Colors, EveryRowInOrder) {
  const auto& table = Colors::ColorsInfo();
  // Stops the test on a length mismatch, because the loop runs to the catalogue's size and would
  // read past the end of a shorter copy.
  ASSERT_EQ(table.size(), std::size(kColorRows));
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i);
    const ColorRow& row = kColorRows[i];
    EXPECT_EQ(table[i].ColorName, row.name);
    // The extra parentheses keep the commas inside the braces from being taken as macro argument
    // separators.
    EXPECT_EQ(table[i].Color, (Color32{static_cast<std::uint8_t>(row.r), static_cast<std::uint8_t>(row.g),
                                       static_cast<std::uint8_t>(row.b), static_cast<std::uint8_t>(row.a)}));
    // Also rules out a repeated name: one lookup cannot return the positions of two rows.
    EXPECT_EQ(Colors::GetColorIndexByName(row.name), static_cast<int>(i));
  }
}

// Rows are filled by position, so this field order is the column order below. Swapping two fields
// of one type, such as shopX and shopY, would still compile and mix up the values.
struct AccessoryRow {
  const char* name;
  const char* type;
  const char* spawnOn;
  float shopX, shopY;
  int spawnRot, iconSize;
  float prevSize;
  bool removeHair;
  float gameX, gameY, gameZ;
  int sortOrder;
  bool showInLb;
};

// Some columns hang together: showInLb is true for exactly the rows on pHead, and prevSize is
// 218.75 except on pBottomArm1, where it is half that, 109.375. The two fidget spinners differ
// only in name and spawnRot, 85 against 130.
const AccessoryRow kAccessoryRows[] = {
    {"beanie", "hat", "pHead", -58, 305, 0, 120, 218.75f, true, -0.45f, 1.6f, -1, 3, true},
    {"cap", "hat", "pHead", -28, 335, 3, 130, 218.75f, false, 0.4f, 2.6f, -1, 3, true},
    {"beret", "hat", "pHead", -48, 335, 0, 130, 218.75f, false, -0.15f, 2.55f, -1, 3, true},
    {"fedora", "hat", "pHead", -45, 360, 0, 90, 218.75f, false, 0, 3.37f, -1, 3, true},
    {"asianHat", "hat", "pHead", -45, 320, 0, 110, 218.75f, true, 0, 2, -1, 3, true},
    {"chef", "hat", "pHead", -45, 382, 2, 80, 218.75f, true, -0.05f, 4.05f, -1, 3, true},
    {"helmet", "hat", "pHead", -49, 261, 0, 120, 218.75f, false, -0.15f, 0.2f, -1, 3, true},
    {"bandana", "head", "pHead", -43, 205, 0, 110, 218.75f, false, 0.03f, -1.6f, -1, 5, true},
    {"mask", "head", "pHead", -45.75f, 261.25f, 0, 110, 218.75f, true, -0.04f, 0.14f, -1, 5, true},
    {"sweatbandHead", "head", "pHead", -48.5f, 273, 0, 130, 218.75f, false, -0.15f, 0.55f, -1, 5, true},
    {"sweatbandHand", "hand", "pBottomArm1", -60, 25, 47, 400, 109.375f, false, 0.22f, -0.525f, 0, 2, false},
    {"watch", "hand", "pBottomArm1", -60, 25, 47, 400, 109.375f, false, 0.22f, -0.525f, 0, 2, false},
    {"glassesHead", "glasses", "pHead", -29.5f, 265, 0, 180, 218.75f, false, 0.48f, 0.35f, -1, 4, true},
    {"glassesShirt", "top", "pTORSO", -8, 155, 0, 360, 218.75f, false, 1.05f, 2.25f, -1, 6, false},
    {"glassesPants", "bottom", "pTopLeg1", -43, -70, 0, 360, 218.75f, false, 0.2f, 1.5f, -1, 7, false},
    {"fidgetSpinner1", "palm", "pBottomArm1", -40, 10, 85, 200, 109.375f, false, 0.3f, -1.25f, 9, 1, false},
    {"fidgetSpinner2", "palm", "pBottomArm1", -40, 10, 130, 200, 109.375f, false, 0.3f, -1.25f, 9, 1, false},
};

TEST(Accessories, EveryRowInOrder) {
  const auto& table = Accessories::AccessoriesInfo();
  ASSERT_EQ(table.size(), std::size(kAccessoryRows));
  for (size_t i = 0; i < table.size(); ++i) {
    const AccessoryRow& row = kAccessoryRows[i];
    const AccessoryInfo& a = table[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(a.Name, row.name);
    EXPECT_EQ(a.Type, row.type);
    EXPECT_EQ(a.SpawnOn, row.spawnOn);
    // Floats are compared exactly, here and below, so a number in the copy has to round to the
    // same float as the catalogue's.
    EXPECT_EQ(a.ShopSpawnPos, (engine::Vector2{row.shopX, row.shopY}));
    EXPECT_EQ(a.SpawnRot, row.spawnRot);
    EXPECT_EQ(a.IconSize, row.iconSize);
    EXPECT_EQ(a.PrevSize, row.prevSize);
    EXPECT_EQ(a.RemoveHair, row.removeHair);
    EXPECT_EQ(a.GameSpawnPos, (engine::Vector3{row.gameX, row.gameY, row.gameZ}));
    EXPECT_EQ(a.SortOrder, row.sortOrder);
    EXPECT_EQ(a.ShowInLb, row.showInLb);
    EXPECT_EQ(Accessories::GetIndexByName(row.name), static_cast<int>(i));
    // A miss gives a null pointer, so this stops the test before the next line dereferences it.
    ASSERT_NE(Accessories::GetTypeByName(row.name), nullptr);
    EXPECT_EQ(*Accessories::GetTypeByName(row.name), row.type);
  }
}

// IconSize and PrevSize are the two fields that do not start at zero, empty or false; a record
// that leaves them unset has 80 and 218.75.
TEST(Accessories, NewRecordDefaults) {
  AccessoryInfo a;
  EXPECT_EQ(a.IconSize, 80);
  EXPECT_EQ(a.PrevSize, 218.75f);
  EXPECT_EQ(a.Name, "");
  EXPECT_EQ(a.Type, "");
  EXPECT_EQ(a.SpawnOn, "");
  EXPECT_EQ(a.SortOrder, 0);
  EXPECT_EQ(a.SpawnRot, 0);
  EXPECT_EQ(a.ShopSpawnPos, engine::Vector2{});
  EXPECT_EQ(a.GameSpawnPos, engine::Vector3{});
  EXPECT_FALSE(a.RemoveHair);
  EXPECT_FALSE(a.ShowInLb);
}

TEST(Scooters, EveryRowInOrder) {
  struct Row {
    const char* name;
    int speed;
  };
  const Row rows[] = {{"scooter1", 70}, {"scooter2", 95}, {"scooter3", 120}};
  const auto& table = Scooters::ScootersInfo();
  ASSERT_EQ(table.size(), std::size(rows));
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].Name, rows[i].name);
    EXPECT_EQ(table[i].Speed, rows[i].speed);
    EXPECT_EQ(Scooters::GetScooterIndexByName(rows[i].name), static_cast<int>(i));
  }
}

// Names only match exactly: case, blanks and prefixes all miss.
TEST(Catalogues, NamesThatAreNotInTheCatalogueGiveMinusOne) {
  const char* misses[] = {"", "Red1", "RED1", "red1 ", " red1", "red", "grey", "fidgetSpinner", "Scooter1", "scooter"};
  for (const char* name : misses) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Colors::GetColorIndexByName(name), -1);
    EXPECT_EQ(Accessories::GetIndexByName(name), -1);
    EXPECT_EQ(Accessories::GetTypeByName(name), nullptr);
    EXPECT_EQ(Scooters::GetScooterIndexByName(name), -1);
  }
}

// A missing name raises no error, but its alpha of 0 tells it apart, since every catalogue colour
// has 255.
TEST(Colors, GetColorOfAMissingNameIsFullyTransparentBlack) {
  EXPECT_EQ(Colors::GetColor("Grey2"), (Color32{0, 0, 0, 0}));
  engine::Color tint = Colors::GetColor("nope");
  EXPECT_EQ(tint.a, 0.0f);
  EXPECT_EQ(Colors::GetColor("grey2"), (Color32{95, 124, 138, 255}));
}

// Goes from bytes to the engine's colour and back. Cutting off instead of rounding on the way
// could return 241 for 242, which the eye would miss.
TEST(Colors, ConvertsToTheEngineColourWithoutLosingBytes) {
  for (const ColorInfo& c : Colors::ColorsInfo()) {
    engine::Color f = c.Color;
    EXPECT_EQ(f.R8(), c.Color.r);
    EXPECT_EQ(f.G8(), c.Color.g);
    EXPECT_EQ(f.B8(), c.Color.b);
    EXPECT_EQ(f.A8(), c.Color.a);
  }
}

TEST(Scooters, DefaultLevelScooterRidesAtSeventy) {
  int i = Scooters::GetScooterIndexByName("scooter1");
  // Asserted first, because a miss returns -1, which must not index the table.
  ASSERT_EQ(i, 0);
  EXPECT_EQ(Scooters::ScootersInfo()[i].Speed, 70);
}

TEST(SpriteLists, FirstEntryWithTheNameWins) {
  std::vector<SpriteWithName> heads = {{"Male", "a.svg"}, {"Female", "b.svg"}, {"Male", "c.svg"}};
  ASSERT_NE(FindSpriteByName(heads, "Male"), nullptr);
  EXPECT_EQ(FindSpriteByName(heads, "Male")->Sprite, "a.svg");
  EXPECT_EQ(FindSpriteByName(heads, "male"), nullptr);
  EXPECT_EQ(FindSpriteByName(heads, "FemaleNoHair"), nullptr);
  EXPECT_EQ(FindSpriteByName({}, "Male"), nullptr);
}

TEST(SpriteLists, ReadFromEditorValues) {
  engine::FieldContext ctx;
  // These two names turn up in the error message below, where the reader adds the element and the
  // key: "CharacterHeads[0].Sprite".
  ctx.file = "hub.json";
  ctx.field = "CharacterHeads";
  std::vector<SpriteWithName> list;
  auto good = nlohmann::json::parse(R"([{"Name": "Male", "Sprite": "sprites/head_male.svg"}])");
  ASSERT_TRUE(engine::FieldCodec<std::vector<SpriteWithName>>::Read(good, list, ctx));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Name, "Male");
  EXPECT_EQ(list[0].Sprite, "sprites/head_male.svg");

  auto bad = nlohmann::json::parse(R"([{"Name": "Male"}])");
  engine::Status s = engine::FieldCodec<std::vector<SpriteWithName>>::Read(bad, list, ctx);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.message(), "hub.json: field \"CharacterHeads[0].Sprite\": required field is missing");
}

// Male heads ignore the hair flag. The value 2 gets "Female" even with removeHair set, so
// "FemaleNoHair" needs a gender equal to female, not merely different from male.
TEST(CurrentHead, FollowsGenderAndTheRemoveHairFlag) {
  struct Case {
    save::PlayerGender gender;
    bool removeHair;
    const char* head;
  };
  const Case cases[] = {
      {save::PlayerGender::male, false, "Male"},
      {save::PlayerGender::male, true, "Male"},
      {save::PlayerGender::female, false, "Female"},
      {save::PlayerGender::female, true, "FemaleNoHair"},
      {static_cast<save::PlayerGender>(2), true, "Female"},  // an unknown stored value is not female
  };
  for (const Case& c : cases) EXPECT_STREQ(CurrentHeadName(c.gender, c.removeHair), c.head);
}

}  // namespace
