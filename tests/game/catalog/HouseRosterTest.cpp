/*
 * Checks the table of scores and times that the house players hold on each level, from JSON text
 * to lookup by level and player. One roster is generated here with values that reveal their own
 * position; the shipped one is checked against known rows and overall limits. The error cases each
 * spoil one thing in a generated roster and expect the exact message with file and field.
 */
#include "game/progress/HouseRoster.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Each score is level * 10 + k and each time 3.5 + k, so a result read into the wrong level or
// player shows up as a wrong number.
json ValidRoster() {
  json levels = json::array();
  for (size_t level = 0; level < kRosterLevelCount; ++level) {
    json row = json::array();
    for (size_t k = 0; k < kHousePlayerCount; ++k) row.push_back({static_cast<int>(level * 10 + k), 3.5 + k});
    levels.push_back(row);
  }
  return json{{"Players", {"A", "B", "C", "D", "E", "F", "G", "H"}}, {"Levels", levels}};
}

TEST(HouseRoster, EveryLevelHasTheEightPlayersInOrder) {
  auto roster = ParseHouseRoster(ValidRoster().dump(), "roster.json");
  ASSERT_TRUE(roster) << roster.error();
  ASSERT_EQ(roster->size(), kRosterLevelCount);
  // Level 12, player 5: 12 * 10 + 5 = 125, 3.5 + 5 = 8.5, and the sixth name, "F". 8.5 is exact in
  // binary, so plain equality works.
  const VelmoraPlayer& p = roster.value()[12].AllLevelPlayers[5];
  EXPECT_EQ(p.Name, "F");
  EXPECT_EQ(p.HighScore, 125);
  EXPECT_EQ(p.BestTime, 8.5f);
}

// The rows the leaderboard is known to show, and the overall shape of the shipped table.
TEST(HouseRoster, ShippedRoster) {
  auto roster = LoadHouseRoster();
  ASSERT_TRUE(roster) << roster.error();
  ASSERT_EQ(roster->size(), kRosterLevelCount);

  struct Known {
    size_t level;
    int scores[8];
    float times[8];
  };
  // Level numbers count from 0, so 29 is the last of the 30. Its zeros matter further down, and
  // the 83 on level 26 is the highest score allowed there.
  const Known known[] = {
      {0, {33, 20, 55, 22, 16, 1, 5, 0}, {3.92f, 5.03f, 3.71f, 4.20f, 3.99f, 4.45f, 4.17f, 7.18f}},
      {2, {50, 50, 50, 50, 50, 50, 50, 50}, {4.75f, 4.71f, 4.86f, 4.79f, 4.77f, 4.80f, 4.85f, 5.04f}},
      {3, {0, 0, 0, 0, 0, 0, 0, 0}, {3.06f, 3.06f, 3.07f, 3.02f, 3.07f, 3.09f, 3.05f, 3.04f}},
      {26, {83, 7, 16, 26, 69, 0, 80, 0}, {13.74f, 14.39f, 13.05f, 14.34f, 14.89f, 15.56f, 17.46f, 16.54f}},
      {29, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Known& row : known)
    for (size_t k = 0; k < kHousePlayerCount; ++k) {
      SCOPED_TRACE("level " + std::to_string(row.level) + ", player " + std::to_string(k));
      EXPECT_EQ(roster.value()[row.level].AllLevelPlayers[k].HighScore, row.scores[k]);
      EXPECT_EQ(roster.value()[row.level].AllLevelPlayers[k].BestTime, row.times[k]);
    }

  // The names of level 0 serve as the reference: a player keeps the same place on every level.
  const auto& first = roster.value()[0].AllLevelPlayers;
  for (size_t level = 0; level < kRosterLevelCount; ++level)
    for (size_t k = 0; k < kHousePlayerCount; ++k) {
      const VelmoraPlayer& p = roster.value()[level].AllLevelPlayers[k];
      EXPECT_EQ(p.Name, first[k].Name);
      EXPECT_GE(p.HighScore, 0);
      EXPECT_LE(p.HighScore, 83);
      // The last level is left out because its times are all 0, as the known row shows, and would
      // fail the lower limit of 2.22.
      if (level + 1 < kRosterLevelCount) {
        EXPECT_GE(p.BestTime, 2.22f) << level << "/" << k;
        EXPECT_LE(p.BestTime, 20.25f) << level << "/" << k;
      }
    }
}

TEST(HouseRoster, BadInputNamesTheFileAndTheField) {
  struct Case {
    const char* what;
    std::function<void(json&)> spoil;
    const char* message;
  };
  // Zero has to pass, as the shipped table contains it; only values below it are refused as
  // negative. A repeated name is reported at its second place, 6, not at 1 where "B" first stands.
  const Case cases[] = {
      {"seven players", [](json& j) { j["Players"].erase(7); }, "field \"Players\": expected 8 names"},
      {"a name twice", [](json& j) { j["Players"][6] = "B"; }, "field \"Players[6]\": \"B\" is listed twice"},
      {"an empty name", [](json& j) { j["Players"][0] = ""; }, "field \"Players[0]\": expected a name"},
      {"29 levels", [](json& j) { j["Levels"].erase(29); }, "field \"Levels\": expected 30 levels"},
      {"a level with seven results", [](json& j) { j["Levels"][4].erase(0); },
       "field \"Levels[4]\": expected 8 results, one per player"},
      {"a result without time", [](json& j) { j["Levels"][3][2] = {10}; },
       "field \"Levels[3][2]\": expected [score, time]: a whole number and a number"},
      {"a fractional score", [](json& j) { j["Levels"][3][2] = {10.5, 3}; },
       "field \"Levels[3][2]\": expected [score, time]: a whole number and a number"},
      {"a result as an object", [](json& j) { j["Levels"][3][2] = {{"HighScore", 1}, {"BestTime", 2}}; },
       "field \"Levels[3][2]\": expected [score, time]: a whole number and a number"},
      {"a negative time", [](json& j) { j["Levels"][8][1] = {3, -0.5}; },
       "field \"Levels[8][1]\": score and time must not be negative"},
      {"a negative score", [](json& j) { j["Levels"][8][1] = {-3, 4}; },
       "field \"Levels[8][1]\": score and time must not be negative"},
      {"no levels", [](json& j) { j.erase("Levels"); }, "field \"Levels\": required field is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json doc = ValidRoster();
    c.spoil(doc);
    auto roster = ParseHouseRoster(doc.dump(), "roster.json");
    ASSERT_FALSE(roster);
    EXPECT_EQ(roster.error(), std::string("roster.json: ") + c.message);
  }
}

}  // namespace
