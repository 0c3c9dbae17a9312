/*
 * Sends each message to the active captures or, without any, to the console, and in both cases to
 * the log file if open. The shared state sits in function-local statics, created on first use, so
 * logging works even during static initialization.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

namespace engine::log {
namespace {
std::ofstream& File() {
  static std::ofstream file;
  return file;
}
bool& Verbose() {
  static bool verbose = false;
  return verbose;
}
std::vector<Capture*>& Captures() {
  static std::vector<Capture*> captures;
  return captures;
}
const char* Prefix(Level level) {
  switch (level) {
    case Level::Info: return "";
    case Level::Warning: return "warning: ";
    case Level::Error: return "error: ";
  }
  return "";
}
}  // namespace

void Write(Level level, std::string_view message) {
  std::string line = std::string(Prefix(level)) + std::string(message);
  // Captures replace console output and receive info messages even when not verbose; with several
  // alive, each gets the line.
  if (!Captures().empty()) {
    for (Capture* c : Captures()) c->text += line + "\n";
  } else if (level == Level::Info) {
    if (Verbose()) std::cout << line << std::endl;
  } else {
    std::cerr << line << std::endl;
  }
  if (File().is_open()) File() << line << '\n' << std::flush;
}

void Info(std::string_view message) { Write(Level::Info, message); }
void Warning(std::string_view message) { Write(Level::Warning, message); }
void Error(std::string_view message) { Write(Level::Error, message); }

void OpenFile(const std::string& path) {
  // Opening a stream that is already open fails, so the previous file is closed first.
  File().close();
  File().open(path, std::ios::app);
}
void CloseFile() { File().close(); }
void SetVerbose(bool verbose) { Verbose() = verbose; }

Capture::Capture() { Captures().push_back(this); }
Capture::~Capture() { std::erase(Captures(), this); }

}  // namespace engine::log
