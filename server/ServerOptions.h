#pragma once
// The command line of pellavia-stats and the salts file it names. Secrets live only in files: the
// salts in the salts file, a PostgreSQL password in libpq's password file or environment.
#include <optional>
#include <string>

#include "server/StatsService.h"

namespace stats {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port (the log says which)
  std::string databaseUrl;  // empty: the default SQLite file
  std::string saltsFile;
  std::string tlsCert;
  std::string tlsKey;
  // Each keep-alive connection holds one thread while it is open.
  int threads = 32;
  // 0: one per request thread, so no request waits for a connection (they open as needed).
  int databasePool = 0;
  bool help = false;
};

// The options, or nothing with the reason in error.
std::optional<ServerOptions> ParseServerOptions(int argc, const char* const* argv, std::string& error);

std::string ServerHelpText();

// "sqlite:" + $XDG_DATA_HOME/pellavia-stats/stats.db (else ~/.local/share/...); the folder is
// created when missing.
std::string DefaultDatabaseUrl(std::string& error);

// {"write": "...", "read": "..."}; both non-empty strings. The error never quotes the file.
std::optional<Salts> LoadSalts(const std::string& path, std::string& error);

}  // namespace stats
