/*
 * Turns player, level and friends data into ordered lists of name-value pairs, using the field
 * names and level table names from the protocol headers. The functions keep no state and send
 * nothing: the caller supplies the finished hash, which goes in as the last field. RegistrationAt
 * prepares the date, time and platform that PlayerInfoForm then copies in.
 */
#include "game/online/StatsForms.h"

#include <cstdio>
#include <ctime>

#include "protocol/FramedAnswer.h"
#include "protocol/Fields.h"

namespace {

using Field = std::pair<std::string, std::string>;
Field F(std::string_view name, std::string value) { return {std::string(name), std::move(value)}; }

}  // namespace

// The match is exact and case-sensitive, and an unknown setting passes through unchanged: "macos"
// gives "OSXPlayer", but "Linux" stays "Linux".
std::string StatsPlatformName(const std::string& platformSetting) {
  if (platformSetting == "android") return "Android";
  if (platformSetting == "ios") return "IPhonePlayer";
  if (platformSetting == "linux") return "LinuxPlayer";
  if (platformSetting == "windows") return "WindowsPlayer";
  if (platformSetting == "osx" || platformSetting == "macos") return "OSXPlayer";
  return platformSetting;
}

RegistrationFields RegistrationAt(std::chrono::system_clock::time_point now, const std::string& platformSetting) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  // Fills the local struct rather than the shared one std::gmtime returns, so calls on other
  // threads cannot overwrite it.
  gmtime_r(&seconds, &utc);
  char date[40], time[40];  // room for any int the formats could print
  // tm_mon counts from 0 and tm_year from 1900: month 2, day 5, year 124 prints "03/05/2024".
  std::snprintf(date, sizeof date, "%02d/%02d/%04d", utc.tm_mon + 1, utc.tm_mday, utc.tm_year + 1900);
  std::snprintf(time, sizeof time, " %02d:%02d:%02d", utc.tm_hour, utc.tm_min, utc.tm_sec);
  return {date, time, StatsPlatformName(platformSetting)};
}

// Empty registration fields are still sent, with empty values, so the form has the same twelve
// fields in the same order on every request.
engine::HttpForm PlayerInfoForm(const PlayerInfoFields& player, const RegistrationFields& registration,
                                const std::string& writeHash) {
  return {
      F(stats::kFieldPlayerId, player.FacebookId),
      F(stats::kFieldPlayerName, player.PlayerName),
      F(stats::kFieldPlayerFbName, player.FacebookName),
      F(stats::kFieldPlayerEmail, player.FacebookEmail),
      F(stats::kFieldPlayerGender, player.FacebookGender),
      F(stats::kFieldRegDate, registration.date),
      F(stats::kFieldRegTime, registration.time),
      F(stats::kFieldPlatform, registration.platform),
      F(stats::kFieldVelmoraId, player.VelmoraId),
      F(stats::kFieldTable, std::string(stats::kPlayersTable)),
      F(stats::kFieldUpdatePlayerInfo, "true"),
      F(stats::kFieldHash, writeHash),
  };
}

// Goes to the level's own table and sends "false" where PlayerInfoForm sends "true" for the update
// flag.
engine::HttpForm LevelInfoForm(std::int64_t score, float seconds, const std::string& facebookId,
                               const std::string& velmoraId, int level, const std::string& writeHash) {
  return {
      F(stats::kFieldHighScore, std::to_string(score)),
      F(stats::kFieldBestTime, stats::FormatFloat(seconds)),
      F(stats::kFieldPlayerId, facebookId),
      F(stats::kFieldVelmoraId, velmoraId),
      F(stats::kFieldTable, stats::LevelTable(level)),
      F(stats::kFieldUpdatePlayerInfo, "false"),
      F(stats::kFieldHash, writeHash),
  };
}

engine::HttpForm FriendsResultsForm(int levelIndex, const std::vector<std::string>& friendIds,
                                    const std::string& facebookId, const std::string& velmoraId,
                                    const std::string& readHash) {
  // LevelTable takes the 1-based number, so index 0 reads the same table that LevelInfoForm writes
  // for level 1.
  engine::HttpForm form{F(stats::kFieldTable, stats::LevelTable(levelIndex + 1))};
  // The same field name repeats for each friend; an empty list adds no friend field.
  for (const std::string& id : friendIds) form.push_back(F(stats::kFieldFriend, id));
  form.push_back(F(stats::kFieldPlayerId, facebookId));
  form.push_back(F(stats::kFieldVelmoraId, velmoraId));
  form.push_back(F(stats::kFieldHash, readHash));
  return form;
}
