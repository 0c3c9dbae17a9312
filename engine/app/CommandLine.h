#pragma once
// The game binary's command line.
#include <optional>
#include <string>

#include "engine/core/Result.h"

namespace engine::app {

struct RunOptions {
  bool headless = false;
  std::string dataDir;     // empty: the default data folder
  std::string contentDir;  // empty: the default content folder
  std::optional<int> scene;  // build index to start in; none: the boot scene routes as usual
  std::optional<long long> frames;
  std::string inputFile;
  std::string reportFile;
  std::string screenshotFile;
  int width = 1280, height = 720;
  bool verbose = false;
  bool help = false;
};

Result<RunOptions> ParseCommandLine(int argc, const char* const* argv);
std::string Usage();

}  // namespace engine::app
