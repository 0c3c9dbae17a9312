#pragma once
// Runs the game: windowed with real frame times, or headless with a fixed frame time, scripted input,
// a report and a screenshot at exit.
#include <functional>
#include <string>

#include "engine/app/CommandLine.h"
#include "engine/core/Result.h"

namespace engine {
class Engine;
}

namespace engine::app {

struct RunHooks {
  // Adds the engine modules and game services once the engine exists, before the first scene.
  std::function<void(Engine&)> install;
};

// The running engine's links (see DriverLinks). Writes a PNG of the last frame; set by the renderer
// when it is installed.
std::function<Status(const std::string& path)>& ScreenshotWriter();
// Presses an interface button by its object path; set by the interface toolkit.
std::function<Status(const std::string& path)>& ButtonPresser();
// Focuses the text input at an object path or name for scripted input; set by the interface.
std::function<Status(const std::string& path)>& FieldFocuser();

// Returns the process exit status: 0, or 2 when the run could not start (bad options or files).
int Run(const RunOptions& options, const RunHooks& hooks);
int Main(int argc, char** argv, const RunHooks& hooks);

// The report as JSON text: scene, frames, then every registered field.
std::string BuildReport(Engine& engine);

}  // namespace engine::app
