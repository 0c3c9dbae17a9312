#pragma once
// Adds the local stand-ins of the outside services to an engine, once, before its first scene.
namespace engine {
class Engine;
}

namespace platform {
void InstallStandIns(engine::Engine& engine);
}
