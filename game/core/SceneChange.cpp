/*
 * Passes a build index across a scene switch in gTarget; TakeTarget resets it to -1, so a target
 * is taken once.
 */
#include "game/core/SceneChange.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "game/core/SceneNames.h"

namespace SceneChange {
namespace {
int gTarget = -1;
}

void Load(int buildIndex) {
  gTarget = buildIndex;
  engine::Engine::Get().scenes().LoadScene(scenes::kLoading);
}

int TakeTarget() {
  int t = gTarget;
  gTarget = -1;
  return t;
}

}  // namespace SceneChange
