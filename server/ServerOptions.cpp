/*
 * Turns the command line into a ServerOptions, and separately works out the default database
 * location and reads the request salts. ParseServerOptions only records the paths and the database
 * URL as given; it opens no file. An absent --db leaves databaseUrl empty, which
 * DefaultDatabaseUrl can fill, and the path kept in saltsFile is what LoadSalts takes. Failures
 * are not thrown for bad input: each of these functions writes a message to its error argument and
 * returns an empty result.
 */
#include "server/ServerOptions.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

namespace stats {

namespace {

// The whole text must be one decimal number within the inclusive bounds. from_chars skips no
// blanks and takes no "+", and it stops at the first character that does not fit, so "80x" is
// caught by comparing end with the end of the text.
std::optional<int> ParseNumber(std::string_view text, int lowest, int highest) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest) {
    return std::nullopt;
  }
  return value;
}

// "HOST:PORT" or "[IPV6]:PORT".
bool ParseListen(std::string_view text, ServerOptions& options) {
  // The last colon splits host from port, since an IPv6 host holds colons itself: "[::1]:8080"
  // gives "[::1]" and 8080.
  std::size_t colon = text.rfind(':');
  // Refusing an empty host here also keeps host.front() below valid.
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view host = text.substr(0, colon);
  if (host.front() == '[') {
    // At least one character must stand between the brackets. A bracketed address without a port
    // fails here too: "[::1]" splits at its last colon into "[:".
    if (host.size() < 3 || host.back() != ']') return false;
    host = host.substr(1, host.size() - 2);
  }
  auto port = ParseNumber(text.substr(colon + 1), 0, 65535);
  if (!port) return false;
  // Written only once both parts are valid, so a refused text leaves the defaults untouched.
  options.host = std::string(host);
  options.port = *port;
  return true;
}

}  // namespace

std::string ServerHelpText() {
  return R"(Usage: pellavia-stats [OPTIONS]
The statistics server of Pellavia: stores players and their level results, answers friends' results.

  --listen HOST:PORT   address to listen on (default 127.0.0.1:8080; port 0 picks a free one)
  --db URL             sqlite:PATH, or a postgresql:// connection string without a password
                       (default: sqlite: with stats.db in $XDG_DATA_HOME/pellavia-stats)
  --salts FILE         JSON file {"write": "...", "read": "..."} with the request salts (required)
  --tls-cert FILE      serve HTTPS with this certificate chain (PEM), together with --tls-key
  --tls-key FILE       the certificate's private key (PEM)
  --threads N          request threads; each open keep-alive connection holds one (default 32)
  --db-pool N          PostgreSQL connections of this process at most (default: --threads)
  --help               this text

Endpoints: POST /stats/write (player info, level results), POST /stats/read (friends' results).
A PostgreSQL password is read by libpq from PGPASSFILE (~/.pgpass) or PGPASSWORD, never from the
command line. Logs are JSON lines on standard error. SIGTERM or SIGINT stops the server cleanly.
)";
}

std::optional<ServerOptions> ParseServerOptions(int argc, const char* const* argv, std::string& error) {
  ServerOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      // Returns before the checks after the loop, so help works without --salts.
      options.help = true;
      return options;
    }
    // From here on each flag takes a value, so a last argument standing alone is refused before
    // its name is looked at; hence the message names both causes.
    if (i + 1 >= argc) {
      error = "unknown option or missing value: " + std::string(flag);
      return std::nullopt;
    }
    std::string_view value = argv[++i];
    if (flag == "--listen") {
      if (!ParseListen(value, options)) {
        error = "--listen wants HOST:PORT, got " + std::string(value);
        return std::nullopt;
      }
    } else if (flag == "--db") {
      options.databaseUrl = value;
    } else if (flag == "--salts") {
      options.saltsFile = value;
    } else if (flag == "--tls-cert") {
      options.tlsCert = value;
    } else if (flag == "--tls-key") {
      options.tlsKey = value;
    } else if (flag == "--threads" || flag == "--db-pool") {
      auto number = ParseNumber(value, 1, 1024);
      if (!number) {
        error = std::string(flag) + " wants a number from 1 to 1024";
        return std::nullopt;
      }
      (flag == "--threads" ? options.threads : options.databasePool) = *number;
    } else {
      error = "unknown option: " + std::string(flag);
      return std::nullopt;
    }
  }
  if (options.saltsFile.empty()) {
    error = "--salts FILE is required";
    return std::nullopt;
  }
  // True when exactly one of the two was given.
  if (options.tlsCert.empty() != options.tlsKey.empty()) {
    error = "--tls-cert and --tls-key go together";
    return std::nullopt;
  }
  return options;
}

std::string DefaultDatabaseUrl(std::string& error) {
  std::filesystem::path base;
  // A variable set to an empty text counts as unset.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    error = "neither XDG_DATA_HOME nor HOME is set: give --db sqlite:PATH";
    return {};
  }
  std::filesystem::path folder = base / "pellavia-stats";
  std::error_code code;
  // A folder that already exists is no error.
  std::filesystem::create_directories(folder, code);
  if (code) {
    error = "cannot create " + folder.string() + ": " + code.message();
    return {};
  }
  return "sqlite:" + (folder / "stats.db").string();
}

std::optional<Salts> LoadSalts(const std::string& path, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read the salts file " + path;
    return std::nullopt;
  }
  std::stringstream text;
  text << file.rdbuf();
  // The parser's own messages quote the text around a fault, which would put a salt in the log.
  nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    error = "the salts file " + path + " is not a JSON object";
    return std::nullopt;
  }
  Salts salts;
  for (auto [key, target] : {std::pair{"write", &salts.write}, std::pair{"read", &salts.read}}) {
    auto found = json.find(key);
    // The type is tested before get_ref, which throws on a value that is not a string.
    if (found == json.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
      error = "the salts file " + path + " needs a non-empty string \"" + key + "\"";
      return std::nullopt;
    }
    *target = found->get<std::string>();
  }
  return salts;
}

}  // namespace stats
