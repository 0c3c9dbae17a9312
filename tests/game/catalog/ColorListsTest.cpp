/*
 * Checks the three colour lists twice over: the shipped ones for what a new profile and the daily
 * rewards need, and lists built here for how the text is parsed. ValidLists is the accepted
 * baseline; each error case spoils one thing in a copy, turns it back into text and expects the
 * exact message with the file name in front.
 */
#include "game/progress/ColorLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "game/progress/Catalogues.h"

namespace {

using nlohmann::json;

// Already at the lower limits, with one scooter colour and five daily ones, so removing an entry
// from either makes the lists invalid. In nlohmann::json the outer pairs become an object because
// each starts with a string, while the inner braces become arrays.
json ValidLists() {
  return json{{"DefaultCharacterColors", {"red1", "blue1"}},
              {"DefaultScooterColors", {"grey1"}},
              {"DailyRewardColors", {"pink1", "green3", "blue3", "orange2", "purple2"}}};
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ColorLists, ShippedListsNameCatalogueColours) {
  auto lists = LoadColorLists();
  ASSERT_TRUE(lists) << lists.error();
  // A new profile wears "red1", "blue1" and "grey1": they must be owned from the start.
  EXPECT_TRUE(Contains(lists->DefaultCharacterColors, "red1"));
  EXPECT_TRUE(Contains(lists->DefaultCharacterColors, "blue1"));
  EXPECT_TRUE(Contains(lists->DefaultScooterColors, "grey1"));
  // A longer list is accepted; a shorter one would leave a reward day without a colour.
  EXPECT_GE(lists->DailyRewardColors.size(), kDailyRewardDays);
  // A daily reward that is already owned would give the player nothing.
  for (const std::string& name : lists->DailyRewardColors) {
    EXPECT_FALSE(Contains(lists->DefaultCharacterColors, name)) << name;
    EXPECT_FALSE(Contains(lists->DefaultScooterColors, name)) << name;
  }
}

TEST(ColorLists, ReadsTheListsInOrder) {
  auto lists = ParseColorLists(ValidLists().dump(), "colors.json");
  ASSERT_TRUE(lists) << lists.error();
  EXPECT_EQ(lists->DefaultCharacterColors, (std::vector<std::string>{"red1", "blue1"}));
  EXPECT_EQ(lists->DefaultScooterColors, std::vector<std::string>{"grey1"});
  EXPECT_EQ(lists->DailyRewardColors, (std::vector<std::string>{"pink1", "green3", "blue3", "orange2", "purple2"}));
}

TEST(ColorLists, BadInputNamesTheFileAndTheField) {
  struct Case {
    const char* what;
    std::function<void(json&)> spoil;
    const char* message;
  };
  // Indices count from 0, so erasing entry 4 leaves four of the five daily colours. The last case
  // keeps all three lists and adds a fourth key, so only the unknown name can be at fault.
  const Case cases[] = {
      {"unknown character colour", [](json& j) { j["DefaultCharacterColors"][1] = "blue9"; },
       "field \"DefaultCharacterColors[1]\": unknown colour \"blue9\""},
      {"scooter colour in other case", [](json& j) { j["DefaultScooterColors"][0] = "Grey1"; },
       "field \"DefaultScooterColors[0]\": unknown colour \"Grey1\""},
      {"empty daily name", [](json& j) { j["DailyRewardColors"][4] = ""; },
       "field \"DailyRewardColors[4]\": unknown colour \"\""},
      {"empty scooter list", [](json& j) { j["DefaultScooterColors"] = json::array(); },
       "field \"DefaultScooterColors\": expected at least one colour name"},
      {"four reward days", [](json& j) { j["DailyRewardColors"].erase(4); },
       "field \"DailyRewardColors\": expected a colour for each of the 5 reward days"},
      {"missing daily list", [](json& j) { j.erase("DailyRewardColors"); },
       "field \"DailyRewardColors\": required field is missing"},
      {"colour as bytes", [](json& j) { j["DefaultCharacterColors"][0] = {242, 65, 52}; },
       "field \"DefaultCharacterColors[0]\": expected a string"},
      {"misspelt list", [](json& j) { j["DefaultCharacterColours"] = {"red1"}; },
       "field \"DefaultCharacterColours\": unknown field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy each time keeps one case's damage out of the next.
    json doc = ValidLists();
    c.spoil(doc);
    auto lists = ParseColorLists(doc.dump(), "colors.json");
    ASSERT_FALSE(lists);
    EXPECT_EQ(lists.error(), std::string("colors.json: ") + c.message);
  }
}

}  // namespace
