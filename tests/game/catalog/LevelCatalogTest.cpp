/*
 * These tests pin how catalogue text becomes Level records and how a player's saved progress is
 * laid over them. The parser tests start from one valid JSON document, change it, and feed the
 * dumped text to ParseLevelCatalog, so a failure can come only from the change made. The loader
 * tests read through LoadLevelCatalog instead, both for bad paths and for the catalogue the game
 * ships with. The last two take a parsed Level, run ApplySavedProgress on it and check which
 * fields change and which values are corrected on the way. Error texts are compared in full, so
 * rewording a message in the parser means changing the table here too.
 */
#include "game/progress/LevelCatalog.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "game/progress/Catalogues.h"

namespace {

using nlohmann::json;

// The smallest complete level the other tests build on. Its values differ from the defaults
// wherever a default is checked later: "scooter2" against "scooter1", and HasToBeUnlocked true
// against false. The star thresholds 1, 2 and 4 rise, which the parser insists on. Changing a
// number here also changes the limits quoted in kBadCases.
json ValidLevel() {
  return json::parse(R"({
    "Name": "Test Hill", "Idea": "a hill", "DefaultMaterial": 300, "Scooter": "scooter2", "Boost": -60.5,
    "HasToBeUnlocked": true, "Star1Threshold": 1, "Star2Threshold": 2, "Star3Threshold": 4,
    "UnlockedByLevels": [0], "AccessoriesDrop": ["helmet", "watch"], "LevelListColor": "#FF800080"
  })");
}

// Two levels, so that an error path can prove it carries the right index and the valid range for
// UnlockedByLevels is 0 to 1. The "(0 to 1)" in the expected messages depends on this count.
json ValidCatalog() { return json{{"AllLevels", json::array({ValidLevel(), ValidLevel()})}}; }

TEST(LevelCatalog, ReadsEveryCatalogueField) {
  auto levels = ParseLevelCatalog(ValidCatalog().dump(), "levels.json");
  ASSERT_TRUE(levels) << levels.error();
  ASSERT_EQ(levels->size(), 2u);
  // The second level is read rather than the first, which shows that parsing goes on past index 0.
  const Level& l = levels.value()[1];
  EXPECT_EQ(l.Name, "Test Hill");
  EXPECT_EQ(l.Idea, "a hill");
  EXPECT_EQ(l.DefaultMaterial, 300);
  EXPECT_EQ(l.Scooter, "scooter2");
  // Exact comparison is fine because -60.5 has an exact binary form; a value such as -60.1 would
  // be rounded differently as a float and as a double.
  EXPECT_EQ(l.Boost, -60.5f);
  EXPECT_TRUE(l.HasToBeUnlocked);
  EXPECT_EQ(l.Star1Threshold, 1);
  EXPECT_EQ(l.Star2Threshold, 2);
  EXPECT_EQ(l.Star3Threshold, 4);
  EXPECT_EQ(l.UnlockedByLevels, std::vector<std::int32_t>{0});
  EXPECT_EQ(l.AccessoriesDrop, (std::vector<std::string>{"helmet", "watch"}));
  // The text is read as red, green, blue, alpha: FF is 255, 80 is 128, 00 is 0 and the last 80 is
  // 128, the alpha.
  EXPECT_EQ(l.LevelListColor, engine::Color::FromBytes(255, 128, 0, 128));
}

// Erases the optional fields and checks what the record holds in their place. The fields left in
// are needed for the parse to succeed or keep the fixture's values.
TEST(LevelCatalog, OmittedFieldsTakeTheNewRecordValues) {
  json level = ValidLevel();
  for (const char* key : {"Idea", "Scooter", "HasToBeUnlocked", "UnlockedByLevels", "AccessoriesDrop"}) level.erase(key);
  // The inner braces around level make a JSON array with a single element, so this catalogue has
  // one level and UnlockedByLevels could only name index 0.
  auto levels = ParseLevelCatalog(json{{"AllLevels", {level}}}.dump(), "levels.json");
  ASSERT_TRUE(levels) << levels.error();
  const Level& l = levels.value()[0];
  // An omitted scooter is not an error and not an empty name: it becomes "scooter1", one of the
  // three names the parser accepts.
  EXPECT_EQ(l.Scooter, "scooter1");
  EXPECT_FALSE(l.HasToBeUnlocked);
  EXPECT_TRUE(l.UnlockedByLevels.empty());
  EXPECT_TRUE(l.AccessoriesDrop.empty());
  // The saved fields start empty: only the level file fills them.
  EXPECT_EQ(l.BestScore, 0);
  EXPECT_EQ(l.BestTime, 0.0f);
  EXPECT_FALSE(l.Completed);
  EXPECT_FALSE(l.Unlocked);
  EXPECT_EQ(l.ConfirmedPickups, 0);
  EXPECT_TRUE(l.MaterialInfo.empty());
  EXPECT_TRUE(l.LevelLines.empty());
}

// One way of breaking the valid catalogue and the error it must give. The function edits the
// document in place, so each row states only its difference from ValidCatalog.
struct BadCase {
  const char* what;
  std::function<void(json&)> spoil;
  const char* message;  // the whole message after "levels.json: "
};

// The rows cover the shape of the document, unknown and missing fields, wrong types, ranges and
// references between values. Paths count from zero, so "AllLevels[1].UnlockedByLevels[1]" is the
// second opener of the second level. Star thresholds are checked against the one before: a second
// star of 0 fails against the first star's 1, and a third star of 1 fails against the second's 2.
// Names are case sensitive, hence the row for "Scooter1".
const BadCase kBadCases[] = {
    {"root is a list", [](json& j) { j = json::array(); }, "expected an object"},
    {"no level list", [](json& j) { j.erase("AllLevels"); }, "field \"AllLevels\": required field is missing"},
    {"empty level list", [](json& j) { j["AllLevels"] = json::array(); },
     "field \"AllLevels\": expected at least one level"},
    {"level is not an object", [](json& j) { j["AllLevels"][1] = 5; }, "field \"AllLevels[1]\": expected an object"},
    {"misspelt field", [](json& j) { j["AllLevels"][1]["Bost"] = 3; }, "field \"AllLevels[1].Bost\": unknown field"},
    {"saved field in the catalogue", [](json& j) { j["AllLevels"][0]["BestScore"] = 3; },
     "field \"AllLevels[0].BestScore\": unknown field"},
    {"no ink", [](json& j) { j["AllLevels"][1].erase("DefaultMaterial"); },
     "field \"AllLevels[1].DefaultMaterial\": required field is missing"},
    {"no boost", [](json& j) { j["AllLevels"][0].erase("Boost"); },
     "field \"AllLevels[0].Boost\": required field is missing"},
    {"no list colour", [](json& j) { j["AllLevels"][0].erase("LevelListColor"); },
     "field \"AllLevels[0].LevelListColor\": required field is missing"},
    {"ink as text", [](json& j) { j["AllLevels"][1]["DefaultMaterial"] = "150"; },
     "field \"AllLevels[1].DefaultMaterial\": expected a number"},
    {"fractional ink", [](json& j) { j["AllLevels"][1]["DefaultMaterial"] = 1.5; },
     "field \"AllLevels[1].DefaultMaterial\": expected a whole number"},
    {"negative ink", [](json& j) { j["AllLevels"][1]["DefaultMaterial"] = -1; },
     "field \"AllLevels[1].DefaultMaterial\": must not be negative"},
    {"boost as text", [](json& j) { j["AllLevels"][1]["Boost"] = "fast"; },
     "field \"AllLevels[1].Boost\": expected a number"},
    {"flag as number", [](json& j) { j["AllLevels"][0]["HasToBeUnlocked"] = 1; },
     "field \"AllLevels[0].HasToBeUnlocked\": expected true or false"},
    {"unknown scooter", [](json& j) { j["AllLevels"][1]["Scooter"] = "scooter4"; },
     "field \"AllLevels[1].Scooter\": unknown scooter \"scooter4\" (known: scooter1, scooter2, scooter3)"},
    {"scooter in other case", [](json& j) { j["AllLevels"][0]["Scooter"] = "Scooter1"; },
     "field \"AllLevels[0].Scooter\": unknown scooter \"Scooter1\" (known: scooter1, scooter2, scooter3)"},
    {"negative first star", [](json& j) { j["AllLevels"][0]["Star1Threshold"] = -1; },
     "field \"AllLevels[0].Star1Threshold\": must not be negative"},
    {"second star below first", [](json& j) { j["AllLevels"][1]["Star2Threshold"] = 0; },
     "field \"AllLevels[1].Star2Threshold\": must be at least Star1Threshold (1)"},
    {"third star below second", [](json& j) { j["AllLevels"][1]["Star3Threshold"] = 1; },
     "field \"AllLevels[1].Star3Threshold\": must be at least Star2Threshold (2)"},
    {"opener beyond the catalogue", [](json& j) { j["AllLevels"][1]["UnlockedByLevels"] = {0, 2}; },
     "field \"AllLevels[1].UnlockedByLevels[1]\": level index 2 is not in the catalogue (0 to 1)"},
    {"negative opener", [](json& j) { j["AllLevels"][0]["UnlockedByLevels"] = {-1}; },
     "field \"AllLevels[0].UnlockedByLevels[0]\": level index -1 is not in the catalogue (0 to 1)"},
    {"opener as text", [](json& j) { j["AllLevels"][0]["UnlockedByLevels"] = {"level1"}; },
     "field \"AllLevels[0].UnlockedByLevels[0]\": expected a number"},
    {"accessory type instead of name", [](json& j) { j["AllLevels"][1]["AccessoriesDrop"] = {"watch", "hat"}; },
     "field \"AllLevels[1].AccessoriesDrop[1]\": unknown accessory \"hat\""},
    {"accessory drop not a list", [](json& j) { j["AllLevels"][1]["AccessoriesDrop"] = "watch"; },
     "field \"AllLevels[1].AccessoriesDrop\": expected a list"},
    {"colour by name", [](json& j) { j["AllLevels"][0]["LevelListColor"] = "green"; },
     "field \"AllLevels[0].LevelListColor\": expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
};

// The parser must report one precise fault with the file name in front, so whoever edits the
// catalogue can go straight to the field.
TEST(LevelCatalog, BadInputNamesTheFileAndTheField) {
  for (const BadCase& c : kBadCases) {
    // The trace adds the row's description to a failure, since every row fails at the same source
    // lines.
    SCOPED_TRACE(c.what);
    // A fresh document for each row keeps one row's damage out of the next.
    json doc = ValidCatalog();
    c.spoil(doc);
    auto levels = ParseLevelCatalog(doc.dump(), "levels.json");
    // This has to stop the test when parsing succeeds, because the next line reads error(), which
    // is only there after a failure.
    ASSERT_FALSE(levels);
    EXPECT_EQ(levels.error(), std::string("levels.json: ") + c.message);
  }
}

// Covers empty text, an unclosed object, a mismatched bracket and a bare word. None of them gets
// as far as the field checks.
TEST(LevelCatalog, TextThatIsNotJson) {
  for (const char* text : {"", "{", "{\"AllLevels\": [}", "AllLevels"}) {
    auto levels = ParseLevelCatalog(text, "levels.json");
    ASSERT_FALSE(levels) << text;
    // Searching backwards from position 0 can only match at the very start, so the result is 0 for
    // the right prefix and npos otherwise. The parser's own explanation after the bracket is left
    // open.
    EXPECT_EQ(levels.error().rfind("levels.json: not valid JSON (", 0), 0u) << levels.error();
  }
}

TEST(LevelCatalog, MissingFileAndPathsOutsideTheContentFolder) {
  auto missing = LoadLevelCatalog("catalog/no-such-levels.json");
  ASSERT_FALSE(missing);
  // Only the file name is looked for, which leaves the rest of the message free to change.
  EXPECT_NE(missing.error().find("no-such-levels.json"), std::string::npos) << missing.error();
  // One path climbs out with "..", the next is absolute. Both must fail, whatever the message
  // says.
  EXPECT_FALSE(LoadLevelCatalog("../CMakeLists.txt"));
  EXPECT_FALSE(LoadLevelCatalog("/etc/hostname"));
}

// The shipped catalogue: every level loads and stays in the ranges the levels are designed for.
TEST(LevelCatalog, ShippedCatalogue) {
  // Called without a path, the loader falls back to its default catalogue.
  auto levels = LoadLevelCatalog();
  ASSERT_TRUE(levels) << levels.error();
  ASSERT_GE(levels->size(), 3u);
  for (const Level& l : levels.value()) {
    SCOPED_TRACE(l.Name);
    EXPECT_FALSE(l.Name.empty());
    EXPECT_FALSE(l.Idea.empty());
    EXPECT_GE(l.DefaultMaterial, 100);
    EXPECT_LE(l.DefaultMaterial, 400);
    // The last level is the final one, which launches at its Boost alone.
    bool last = &l == &levels->back();
    // The launch speed is the scooter's Speed plus the level's Boost, and Boost may be negative:
    // with -60.5 a scooter would need a Speed from 80.5 to 105.5 to land between 20 and 45. The
    // last level is recognised by its address, so the loop variable must stay a reference; a copy
    // would never match.
    float launch = l.Boost + (last ? 0 : Scooters::ScootersInfo()[Scooters::GetScooterIndexByName(l.Scooter)].Speed);
    EXPECT_GE(launch, 20.0f);
    EXPECT_LE(launch, 45.0f);
  }
}

TEST(LevelRecord, SavedProgressRoundTripsAndLeavesTheCatalogueFields) {
  auto levels = ParseLevelCatalog(ValidCatalog().dump(), "levels.json");
  ASSERT_TRUE(levels) << levels.error();
  // A copy, so the parsed record stays untouched and can serve as the reference at the end.
  Level level = levels.value()[0];
  // Three flags and one line are put in first, so the test can tell replacing from appending or
  // merging: afterwards there must be one flag and two lines.
  level.MaterialInfo = {false, false, false};
  level.LevelLines = {save::Line{{{1, 2}, {3, 4}}, 2}};

  save::LevelData saved;
  saved.BestScore = 1234;
  saved.BestTime = 75.5f;
  saved.Completed = true;
  saved.Unlocked = true;
  saved.ConfirmedPickups = 2;
  saved.MaterialInfo = {true};  // replaces the record's array outright, shorter or not
  // The costs 2 and 0 do not exceed the point counts 3 and 1. A larger cost would be cut when
  // applied, and the round trip would no longer compare equal.
  saved.LevelLines = {save::Line{{{0, 0}, {0.5f, 0}, {1, 0}}, 2}, save::Line{{{5, 5}}, 0}};

  ApplySavedProgress(level, saved);
  // Reading the progress back must give the same record, which covers the saved fields in one
  // comparison. The checks below then cover the other direction, that catalogue fields are not
  // overwritten.
  EXPECT_EQ(SavedProgressOf(level), saved);
  EXPECT_EQ(level.MaterialInfo, std::vector<bool>{true});
  const Level& original = levels.value()[0];
  EXPECT_EQ(level.Name, original.Name);
  EXPECT_EQ(level.DefaultMaterial, original.DefaultMaterial);
  EXPECT_EQ(level.Scooter, original.Scooter);
  EXPECT_EQ(level.Boost, original.Boost);
  EXPECT_EQ(level.HasToBeUnlocked, original.HasToBeUnlocked);
  EXPECT_EQ(level.Star3Threshold, original.Star3Threshold);
  EXPECT_EQ(level.UnlockedByLevels, original.UnlockedByLevels);
  EXPECT_EQ(level.AccessoriesDrop, original.AccessoriesDrop);
  EXPECT_EQ(level.LevelListColor, original.LevelListColor);
}

// A stored cost is forced into the range from 0 to the number of points in its line, so a damaged
// save cannot upset the ink account.
TEST(LevelCatalog, StoredStrokeCostsAreCutToTheirPoints) {
  auto levels = ParseLevelCatalog(ValidCatalog().dump(), "levels.json");
  ASSERT_TRUE(levels) << levels.error();
  Level level = levels.value()[0];
  save::LevelData saved;
  // Twice 2^31-1 would overflow the ink sum; a negative cost would hand out ink.
  saved.LevelLines = {save::Line{{{0, 0}, {1, 0}}, 2147483647}, save::Line{{{0, 0}, {1, 0}, {2, 0}}, 2147483647},
                      save::Line{{{5, 5}}, -2147483647 - 1}, save::Line{{{0, 0}, {1, 0}}, 1}};
  // The cut happens while the progress is applied, so code that later sums the costs of
  // level.LevelLines meets only bounded values.
  ApplySavedProgress(level, saved);
  std::vector<int> costs;
  for (const save::Line& line : level.LevelLines) costs.push_back(line.Distance);
  // Two points cut the huge cost to 2 and three points cut it to 3, the most negative int becomes
  // 0, and the cost of 1 is already in range and stays.
  EXPECT_EQ(costs, (std::vector<int>{2, 3, 0, 1}));
}

}  // namespace
