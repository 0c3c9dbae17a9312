/*
 * Resolves where the statistics requests go and posts them. Current reads the running engine's
 * settings, or empty ones when no engine exists, and FromSettings passes both addresses through
 * SecureStatsUrl, which uses HostOf and IsLoopbackHost to decide whether plain http may stay.
 * Nothing is cached, so each call reads the settings afresh. SendStatsForm posts to the address
 * exactly as given and does no switching to https itself.
 */
#include "game/online/StatsEndpoints.h"

#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/http/HttpModule.h"

namespace {

constexpr std::string_view kPlainScheme = "http://";
constexpr std::string_view kSecureScheme = "https://";

// The host of an address "scheme://[user@]host[:port][/path]", brackets kept for IPv6.
std::string_view HostOf(std::string_view url) {
  std::size_t start = url.find("://");
  if (start == std::string_view::npos) return {};
  std::string_view rest = url.substr(start + 3);
  // Cut at the path, query or fragment first, so that an '@' or ':' further on is not taken for
  // part of the host.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  // Without a closing bracket, find gives npos, npos + 1 wraps to 0 and the host comes out empty,
  // which does not count as loopback.
  if (!rest.empty() && rest.front() == '[') return rest.substr(0, rest.find(']') + 1);
  return rest.substr(0, rest.find(':'));
}

// Only text is lowered, so prefix must already be in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool IsLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  if (!host.starts_with("127.")) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  return dots == 3;
}

std::string SecureStatsUrl(std::string_view url) {
  if (!StartsWithNoCase(url, kPlainScheme) || IsLoopbackHost(HostOf(url))) return std::string(url);
  std::string secure = std::string(kSecureScheme) + std::string(url.substr(kPlainScheme.size()));
  engine::log::Warning("statistics address " + std::string(url) + " is not on this machine: using " + secure);
  return secure;
}

StatsEndpoints StatsEndpoints::FromSettings(const engine::Settings& settings) {
  StatsEndpoints e;
  e.writeUrl = SecureStatsUrl(settings.GetString("stats.writeUrl", kDefaultStatsWriteUrl));
  e.readUrl = SecureStatsUrl(settings.GetString("stats.readUrl", kDefaultStatsReadUrl));
  e.writeSalt = settings.GetString("stats.writeSalt");
  e.readSalt = settings.GetString("stats.readSalt");
  return e;
}

StatsEndpoints StatsEndpoints::Current() {
  engine::Engine* e = engine::Engine::TryGet();
  if (!e) return FromSettings(engine::Settings{});
  return FromSettings(e->settings());
}

engine::HttpRequestPtr SendStatsForm(const std::string& url, const engine::HttpForm& form) {
  engine::HttpClient* http = engine::HttpModule::Current();
  if (!http) {
    engine::log::Warning("no HTTP client: the statistics request to " + url + " is not sent");
    return nullptr;
  }
  return http->PostForm(url, form);
}
