/*
 * Loads the colour lists in two stages: ParseCatalogRecord fills the record through Fields, then
 * ParseColorLists checks the names and the number of reward days. The first failure is returned,
 * so a caller gets either fully checked lists or one error. The Colors table is the reference for
 * valid names, so removing a colour there can make a file fail here.
 */
#include "game/progress/ColorLists.h"

#include "game/progress/CatalogFile.h"
#include "game/progress/Catalogues.h"

void ColorLists::Fields(engine::FieldTable<ColorLists>& t) {
  using engine::kRequired;
  t.Field("DefaultCharacterColors", &ColorLists::DefaultCharacterColors, kRequired)
      .Field("DefaultScooterColors", &ColorLists::DefaultScooterColors, kRequired)
      .Field("DailyRewardColors", &ColorLists::DailyRewardColors, kRequired);
}

namespace {
// The message gives the zero-based position, so a bad third name is reported as
// "DailyRewardColors[2]".
engine::Status CheckNames(const std::vector<std::string>& names, const std::string& listName, const std::string& fileName) {
  if (names.empty()) return CatalogField(fileName, listName).Fail("expected at least one colour name");
  for (size_t i = 0; i < names.size(); ++i)
    if (Colors::GetColorIndexByName(names[i]) < 0)
      return CatalogField(fileName, listName + "[" + std::to_string(i) + "]")
          .Fail("unknown colour \"" + names[i] + "\"");
  return engine::Status::Ok();
}
}  // namespace

engine::Result<ColorLists> ParseColorLists(std::string_view json, const std::string& fileName) {
  auto lists = ParseCatalogRecord<ColorLists>(json, fileName);
  if (!lists) return lists;
  if (engine::Status s = CheckNames(lists->DefaultCharacterColors, "DefaultCharacterColors", fileName); !s) return s;
  if (engine::Status s = CheckNames(lists->DefaultScooterColors, "DefaultScooterColors", fileName); !s) return s;
  if (engine::Status s = CheckNames(lists->DailyRewardColors, "DailyRewardColors", fileName); !s) return s;
  // Four colours fail, five or more pass; repeated names count separately.
  if (lists->DailyRewardColors.size() < kDailyRewardDays)
    return CatalogField(fileName, "DailyRewardColors")
        .Fail("expected a colour for each of the " + std::to_string(kDailyRewardDays) + " reward days");
  return lists;
}

engine::Result<ColorLists> LoadColorLists(std::string_view relativePath) {
  return LoadCatalogFile(relativePath, ParseColorLists);
}
