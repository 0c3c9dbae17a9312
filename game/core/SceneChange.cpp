/*
 * Forwards to the engine's scene manager: one call starts a change through the loading scene, the
 * other takes its target.
 */
#include "game/core/SceneChange.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "game/core/SceneNames.h"

namespace SceneChange {

void Load(int buildIndex) { engine::Engine::Get().scenes().LoadSceneThrough(scenes::kLoading, buildIndex); }

int TakeTarget() { return engine::Engine::Get().scenes().TakeOnwardTarget(); }

}  // namespace SceneChange
