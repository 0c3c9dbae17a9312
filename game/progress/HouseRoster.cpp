/*
 * Turns the roster JSON into one table per level, pairing each name with its results.
 * LoadHouseRoster hands ParseHouseRoster to the shared catalogue loader; the parser decodes the
 * text through the field tables below, runs CheckRoster and only then builds the tables. That
 * order matters: the joining loop indexes names and results up to the constant player count
 * without a bounds test of its own. A failure at either step is returned as a status in place of
 * the table.
 */
#include "game/progress/HouseRoster.h"

#include <algorithm>

#include "game/progress/CatalogFile.h"

namespace {

struct RosterResult {
  std::int32_t HighScore = 0;
  float BestTime = 0;
};

}  // namespace

// A result is written as the pair [score, time], which keeps the 30 x 8 table readable.
template <>
struct engine::FieldCodec<RosterResult> {
  static Status Read(const nlohmann::json& j, RosterResult& out, FieldContext& ctx) {
    // The size is tested before j[0] and j[1] are touched. A score written as 12.0 is refused
    // because it parses as a float; a time may be written as 12 or 12.5.
    if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number())
      return ctx.Fail("expected [score, time]: a whole number and a number");
    out.HighScore = j[0].get<std::int32_t>();
    return FieldCodec<float>::Read(j[1], out.BestTime, ctx);
  }
};

namespace {

struct RosterFile {
  std::vector<std::string> Players;
  std::vector<std::vector<RosterResult>> Levels;
  static void Fields(engine::FieldTable<RosterFile>& t) {
    t.Field("Players", &RosterFile::Players, engine::kRequired).Field("Levels", &RosterFile::Levels, engine::kRequired);
  }
};

std::string Count(size_t n) { return std::to_string(n); }

engine::Status CheckRoster(const RosterFile& roster, const std::string& fileName) {
  if (roster.Players.size() != kHousePlayerCount)
    return CatalogField(fileName, "Players").Fail("expected " + Count(kHousePlayerCount) + " names");
  for (size_t k = 0; k < roster.Players.size(); ++k) {
    const std::string& name = roster.Players[k];
    auto field = CatalogField(fileName, "Players[" + Count(k) + "]");
    if (name.empty()) return field.Fail("expected a name");
    // Only the names before k are searched, so the later of two equal names is reported: with the
    // same name at 0 and 3, the message points at Players[3].
    if (std::find(roster.Players.begin(), roster.Players.begin() + k, name) != roster.Players.begin() + k)
      return field.Fail("\"" + name + "\" is listed twice");
  }
  if (roster.Levels.size() != kRosterLevelCount)
    return CatalogField(fileName, "Levels").Fail("expected " + Count(kRosterLevelCount) + " levels");
  for (size_t level = 0; level < roster.Levels.size(); ++level) {
    const auto& results = roster.Levels[level];
    const std::string at = "Levels[" + Count(level) + "]";
    if (results.size() != kHousePlayerCount)
      return CatalogField(fileName, at).Fail("expected " + Count(kHousePlayerCount) + " results, one per player");
    // Zero passes for both values; only negative ones are refused.
    for (size_t k = 0; k < results.size(); ++k)
      if (results[k].HighScore < 0 || results[k].BestTime < 0)
        return CatalogField(fileName, at + "[" + Count(k) + "]").Fail("score and time must not be negative");
  }
  return engine::Status::Ok();
}

}  // namespace

engine::Result<std::vector<VelmoraPlayersInfo>> ParseHouseRoster(std::string_view json, const std::string& fileName) {
  auto roster = ParseCatalogRecord<RosterFile>(json, fileName);
  if (!roster) return roster.status();
  if (engine::Status s = CheckRoster(roster.value(), fileName); !s) return s;
  std::vector<VelmoraPlayersInfo> table(roster->Levels.size());
  for (size_t level = 0; level < table.size(); ++level)
    for (size_t k = 0; k < kHousePlayerCount; ++k) {
      // The file stores the names once and the table repeats them on each level: Players[2] and
      // Levels[4][2] meet in table[4].AllLevelPlayers[2].
      const RosterResult& r = roster->Levels[level][k];
      table[level].AllLevelPlayers.push_back({roster->Players[k], r.HighScore, r.BestTime});
    }
  return table;
}

engine::Result<std::vector<VelmoraPlayersInfo>> LoadHouseRoster(std::string_view relativePath) {
  return LoadCatalogFile(relativePath, ParseHouseRoster);
}
