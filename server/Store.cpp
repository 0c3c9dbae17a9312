#include "server/Store.h"

#include <nlohmann/json.hpp>

#include "server/PostgresStore.h"
#include "server/SqlSchema.h"
#include "server/SqliteStore.h"

namespace stats {

namespace {

constexpr std::string_view kSqlitePrefix = "sqlite:";

bool IsPostgresUrl(const std::string& url) { return url.starts_with("postgresql://") || url.starts_with("postgres://"); }

// Where the password of a PostgreSQL URL sits: [begin, end) of the text after "user:" in
// "scheme://user:password@host/...", or of the value of a "password=" query parameter.
std::pair<std::size_t, std::size_t> PasswordSpan(const std::string& url) {
  std::size_t authority = url.find("://") + 3;
  std::size_t authorityEnd = url.find_first_of("/?", authority);
  if (authorityEnd == std::string::npos) authorityEnd = url.size();
  std::size_t at = url.rfind('@', authorityEnd - 1);
  if (at != std::string::npos && at >= authority) {
    std::size_t colon = url.find(':', authority);
    if (colon < at) return {colon + 1, at};
  }
  std::size_t query = url.find('?', authority);
  while (query != std::string::npos) {
    std::size_t start = query + 1;
    if (url.compare(start, 9, "password=") == 0) {
      std::size_t end = url.find('&', start);
      return {start + 9, end == std::string::npos ? url.size() : end};
    }
    query = url.find('&', start);
  }
  return {std::string::npos, std::string::npos};
}

}  // namespace

std::string IdsAsJsonArray(const std::vector<std::string>& ids) { return nlohmann::json(ids).dump(); }

std::unique_ptr<Store> OpenStore(const std::string& url, int poolSize) {
  if (url.starts_with(kSqlitePrefix)) {
    std::string path = url.substr(kSqlitePrefix.size());
    if (path.empty()) throw StoreError("sqlite: the URL names no file (write sqlite:PATH)");
    return OpenSqliteStore(path);
  }
  if (IsPostgresUrl(url)) return OpenPostgresStore(url, poolSize);
  throw StoreError("unknown database URL (expected sqlite:PATH or postgresql://...)");
}

bool DatabaseUrlHasPassword(const std::string& url) {
  return IsPostgresUrl(url) && PasswordSpan(url).first != std::string::npos;
}

std::string RedactedDatabaseUrl(const std::string& url) {
  if (!IsPostgresUrl(url)) return url;
  auto [begin, end] = PasswordSpan(url);
  if (begin == std::string::npos) return url;
  return url.substr(0, begin) + "***" + url.substr(end);
}

}  // namespace stats
