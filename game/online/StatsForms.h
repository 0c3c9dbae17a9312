#pragma once
// The three statistics requests as form fields, in the order the server reads them. Numbers and
// the registration date-time are always written in the neutral format (3.5, MM/dd/yyyy HH:mm:ss),
// whatever the machine's regional settings.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/http/HttpClient.h"

// What the player-info request says about the player.
struct PlayerInfoFields {
  std::string FacebookId;
  std::string PlayerName;
  std::string FacebookName;
  std::string FacebookEmail;
  std::string FacebookGender;
  std::string VelmoraId;
};

// The registration fields: filled on the first player-info request, empty afterwards.
struct RegistrationFields {
  std::string date;      // MM/dd/yyyy, UTC
  std::string time;      // " HH:mm:ss": a blank, then the 24-hour time
  std::string platform;  // "Android", "IPhonePlayer", ...
};

// The UTC date and time of one clock reading, so the two halves cannot fall on different days.
RegistrationFields RegistrationAt(std::chrono::system_clock::time_point now, const std::string& platformSetting);
// The platform as the server's records spell it, from the "platform" setting ("android" -> "Android").
std::string StatsPlatformName(const std::string& platformSetting);

engine::HttpForm PlayerInfoForm(const PlayerInfoFields& player, const RegistrationFields& registration,
                                const std::string& writeHash);
// level: the 1-based level number.
engine::HttpForm LevelInfoForm(std::int64_t score, float seconds, const std::string& facebookId,
                               const std::string& velmoraId, int level, const std::string& writeHash);
// levelIndex: the zero-based level index; one friend field per id, in order.
engine::HttpForm FriendsResultsForm(int levelIndex, const std::vector<std::string>& friendIds,
                                    const std::string& facebookId, const std::string& velmoraId,
                                    const std::string& readHash);
