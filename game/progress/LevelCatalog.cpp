/*
 * Reads the level list from JSON and refuses it whole if one record breaks a rule.
 * ParseLevelCatalog decodes the text, insists on at least one level, then checks the records in
 * file order and stops at the first problem. CheckLevel looks names up in the scooter and
 * accessory catalogues, so those must be usable before a level file is parsed.
 */
#include "game/progress/LevelCatalog.h"

#include "game/progress/CatalogFile.h"
#include "game/progress/Catalogues.h"

namespace {

struct LevelCatalogFile {
  std::vector<Level> AllLevels;
  static void Fields(engine::FieldTable<LevelCatalogFile>& t) {
    t.Field("AllLevels", &LevelCatalogFile::AllLevels, engine::kRequired);
  }
};

std::string KnownScooters() {
  std::string known;
  for (const ScooterInfo& s : Scooters::ScootersInfo()) known += (known.empty() ? "" : ", ") + s.Name;
  return known;
}

engine::Status CheckLevel(const Level& level, size_t index, size_t levelCount, const std::string& fileName) {
  const std::string at = "AllLevels[" + std::to_string(index) + "].";
  // Puts the level in front of the field, so a bad scooter in the third record is reported at
  // AllLevels[2].Scooter.
  auto fail = [&](const std::string& field, const std::string& problem) {
    return CatalogField(fileName, at + field).Fail(problem);
  };
  if (level.DefaultMaterial < 0) return fail("DefaultMaterial", "must not be negative");
  if (Scooters::GetScooterIndexByName(level.Scooter) < 0)
    return fail("Scooter", "unknown scooter \"" + level.Scooter + "\" (known: " + KnownScooters() + ")");
  if (level.Star1Threshold < 0) return fail("Star1Threshold", "must not be negative");
  // Equal thresholds pass: 3, 3, 5 is accepted, and three pickups then give two stars at once. As
  // the first threshold is not negative, this chain keeps the other two from being negative as
  // well.
  if (level.Star2Threshold < level.Star1Threshold)
    return fail("Star2Threshold", "must be at least Star1Threshold (" + std::to_string(level.Star1Threshold) + ")");
  if (level.Star3Threshold < level.Star2Threshold)
    return fail("Star3Threshold", "must be at least Star2Threshold (" + std::to_string(level.Star2Threshold) + ")");
  for (size_t i = 0; i < level.UnlockedByLevels.size(); ++i) {
    int opener = level.UnlockedByLevels[i];
    // The sign is tested before the cast, which would turn -1 into a huge index. levelCount is at
    // least 1 here because the parser refuses an empty list, so levelCount - 1 in the message
    // cannot wrap.
    if (opener < 0 || static_cast<size_t>(opener) >= levelCount)
      return fail("UnlockedByLevels[" + std::to_string(i) + "]",
                  "level index " + std::to_string(opener) + " is not in the catalogue (0 to " +
                      std::to_string(levelCount - 1) + ")");
  }
  for (size_t i = 0; i < level.AccessoriesDrop.size(); ++i) {
    if (Accessories::GetIndexByName(level.AccessoriesDrop[i]) < 0)
      return fail("AccessoriesDrop[" + std::to_string(i) + "]", "unknown accessory \"" + level.AccessoriesDrop[i] + "\"");
  }
  return engine::Status::Ok();
}

}  // namespace

engine::Result<std::vector<Level>> ParseLevelCatalog(std::string_view json, const std::string& fileName) {
  auto file = ParseCatalogRecord<LevelCatalogFile>(json, fileName);
  if (!file) return file.status();
  std::vector<Level>& levels = file->AllLevels;
  if (levels.empty()) return CatalogField(fileName, "AllLevels").Fail("expected at least one level");
  for (size_t i = 0; i < levels.size(); ++i)
    if (engine::Status s = CheckLevel(levels[i], i, levels.size(), fileName); !s) return s;
  // `levels` is a reference into `file`, so a plain return would copy the whole catalogue.
  return std::move(levels);
}

engine::Result<std::vector<Level>> LoadLevelCatalog(std::string_view relativePath) {
  return LoadCatalogFile(relativePath, ParseLevelCatalog);
}
