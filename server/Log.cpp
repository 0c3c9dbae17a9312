/*
 * Builds each log line completely as JSON, then writes it under a lock, so lines from several
 * threads cannot mix.
 */
#include "server/Log.h"

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

namespace stats {

namespace {

std::string UtcTimestamp() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Taken from the same now as the seconds, so both parts agree; 7 ms prints as ".007Z".
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
  return text;
}

}  // namespace

void Log::Write(std::string_view level, std::string_view event, const std::vector<LogField>& fields) {
  nlohmann::ordered_json line;
  line["time"] = UtcTimestamp();
  line["level"] = level;
  line["event"] = event;
  for (const LogField& field : fields) {
    // A number stays a JSON number; a field named "time", "level" or "event" would overwrite the
    // entry set above.
    std::visit([&](const auto& value) { line[field.key] = value; }, field.value);
  }
  // Field names from a refused request may be any bytes: invalid UTF-8 is replaced, not thrown on.
  std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  text.push_back('\n');
  std::lock_guard lock(mutex_);
  std::fwrite(text.data(), 1, text.size(), out_);
  // Flushed per line, so a finished line does not wait in the buffer.
  std::fflush(out_);
}

}  // namespace stats
