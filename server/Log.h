#pragma once
// Structured log of the server: one JSON object per line on standard error, safe from any thread.
// Callers pass only what may be read by anyone with the log: never salts, hashes or field values.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace stats {

struct LogField {
  std::string key;
  std::variant<std::string, std::int64_t> value;
};

class Log {
 public:
  explicit Log(std::FILE* out = stderr) : out_(out) {}

  void Info(std::string_view event, const std::vector<LogField>& fields = {}) { Write("info", event, fields); }
  void Warn(std::string_view event, const std::vector<LogField>& fields = {}) { Write("warn", event, fields); }
  void Error(std::string_view event, const std::vector<LogField>& fields = {}) { Write("error", event, fields); }

 private:
  void Write(std::string_view level, std::string_view event, const std::vector<LogField>& fields);

  std::FILE* out_;
  std::mutex mutex_;
};

}  // namespace stats
