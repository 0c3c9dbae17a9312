#pragma once
// The boot scene: fixed quality settings, the frame-rate target, first-run flags, the version reset,
// then routing to the character creator, the last opened level or the first level.
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"

class GameManager;

class ManagerScene : public engine::Component {
 public:
  engine::Ref<GameManager> _gm;
  engine::Prefab GameManagerPrefab;

  void Awake() override;
  void Start() override;
  // The build index routing goes to with the stored keys as they are now.
  // A stored level beyond the build list goes to the last level there is.
  static int RouteTarget(int otherScenes, int* currentLevel);
  // The build index of the last level scene in the build list.
  static int LastLevelIndex();

 private:
  engine::Routine Route();
};
