#pragma once
// Logging: info to stdout, warnings and errors to stderr, everything to the log file once the data
// folder is known.
#include <string>
#include <string_view>

namespace engine::log {

enum class Level { Info, Warning, Error };

void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(Level level, std::string_view message);

// Opens (appending) the log file; earlier messages are not replayed into it.
void OpenFile(const std::string& path);
void CloseFile();
// Info messages go to stdout only when verbose (headless runs keep their stdout for reports).
void SetVerbose(bool verbose);

// Tests capture what was logged.
struct Capture {
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  std::string text;
  bool Contains(std::string_view s) const { return text.find(s) != std::string::npos; }
};

}  // namespace engine::log
