// The game binary: the engine's runner with the engine modules the game uses.
#include <memory>

#include "engine/app/Display.h"
#include "engine/app/Runner.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/http/HttpModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiSystem.h"
#include "platform/StandIns.h"

int main(int argc, char** argv) {
  engine::app::RunHooks hooks;
  hooks.install = [](engine::Engine& engine) {
    bool headless = engine::app::CurrentDisplay().headless;
    engine.AddModule(std::make_unique<engine::PhysicsModule>());
    engine.AddModule(std::make_unique<engine::RenderModule>());
    engine::UiSystem::Install(engine);
    engine.AddModule(std::make_unique<engine::AudioModule>(headless ? engine::AudioOutput::Silent
                                                                      : engine::AudioOutput::Device));
    engine.AddModule(std::make_unique<engine::HttpModule>());
    platform::InstallStandIns(engine);
  };
  return engine::app::Main(argc, argv, hooks);
}
