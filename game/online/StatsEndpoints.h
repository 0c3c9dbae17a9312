#pragma once
// Where the statistics requests go and the salts of their hashes: the settings "stats.writeUrl",
// "stats.readUrl", "stats.writeSalt" and "stats.readSalt" (content/settings.json, overridable from
// the data folder's settings.json).
#include <string>
#include <string_view>

#include "engine/http/HttpClient.h"

namespace engine {
class Settings;
}

struct StatsEndpoints {
  std::string writeUrl;
  std::string readUrl;
  std::string writeSalt;
  std::string readSalt;

  // The settings, addresses made safe with SecureStatsUrl. Addresses default to a server on this
  // machine; salts have no default (they are shared with the server).
  static StatsEndpoints FromSettings(const engine::Settings& settings);
  // The running engine's settings.
  static StatsEndpoints Current();
};

inline constexpr char kDefaultStatsWriteUrl[] = "http://127.0.0.1:8080/stats/write";
inline constexpr char kDefaultStatsReadUrl[] = "http://127.0.0.1:8080/stats/read";

// A plain-http address to any host but this machine is switched to https: the requests carry the
// player's identity and the hash, which must not cross a network in the clear.
std::string SecureStatsUrl(std::string_view url);
// True for "localhost", 127.0.0.0/8 and [::1].
bool IsLoopbackHost(std::string_view host);

// Posts a statistics form on the running game's HTTP client; null (logged) when there is none.
engine::HttpRequestPtr SendStatsForm(const std::string& url, const engine::HttpForm& form);
