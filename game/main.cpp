// The game binary: the engine's runner with the engine modules the game uses. `--notifications`
// lists the reminders the game has scheduled (with `--data-dir DIR` for another data folder).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Display.h"
#include "engine/app/Runner.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Settings.h"
#include "engine/http/HttpModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiSystem.h"
#include "platform/StandIns.h"
#include "platform/Notifications.h"

namespace {
int ListNotifications(int argc, char** argv) {
  std::string dataDir = engine::files::DefaultDataDir();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) dataDir = argv[++i];
    else if (std::strcmp(argv[i], "--notifications") != 0) {
      std::fprintf(stderr, "--notifications takes only --data-dir DIR, not \"%s\"\n", argv[i]);
      return 2;
    }
  }
  platform::Notifications service(dataDir);
  std::fputs(platform::Notifications::Listing(service.Scheduled()).c_str(), stdout);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--notifications") == 0) return ListNotifications(argc, argv);
  engine::app::RunHooks hooks;
  hooks.install = [](engine::Engine& engine) {
    bool headless = engine::app::CurrentDisplay().headless;
    engine.AddModule(std::make_unique<engine::PhysicsModule>());
    engine.AddModule(std::make_unique<engine::RenderModule>());
    engine::UiSystem::Install(engine);
    // A headless run stays silent (same timing, nothing rendered) unless asked to play through the
    // sound device, which is how the output is checked with SDL's disk driver.
    bool silent = headless && !engine.settings().GetBool("audio.headlessDevice");
    engine::app::CurrentDisplay().headlessInRealTime = headless && !silent;
    engine.AddModule(std::make_unique<engine::AudioModule>(silent ? engine::AudioOutput::Silent
                                                                    : engine::AudioOutput::Device));
    engine.AddModule(std::make_unique<engine::HttpModule>());
    platform::InstallStandIns(engine);
  };
  return engine::app::Main(argc, argv, hooks);
}
