#pragma once
// The physics engine module: install with engine.AddModule(std::make_unique<PhysicsModule>()).
// Each scene gets its own world; every fixed step steps the worlds and sends contact callbacks.
//
// Settings (content/settings.json or the data folder's): "physics.velocityIterations" (8),
// "physics.positionIterations" (3), "physics.queriesHitTriggers" (true).
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/EngineModule.h"

namespace engine {

class PhysicsWorld;
class Scene;

class PhysicsModule : public EngineModule {
 public:
  PhysicsModule();
  ~PhysicsModule() override;

  int velocityIterations = 8;
  int positionIterations = 3;
  // Whether ray casts and overlap queries report trigger colliders.
  bool queriesHitTriggers = true;

  // The layer collision matrix, shared by every scene for the whole run. A layer may ignore itself.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;

  static PhysicsModule* Get();
  PhysicsWorld* WorldOf(const Scene& scene) const;
  PhysicsWorld* activeWorld() const;

  void OnSceneCreated(Scene& scene) override;
  void OnSceneDestroyed(Scene& scene) override;
  void FixedStep(float dt) override;

 private:
  std::array<std::uint32_t, 32> ignoredLayers_{};
  std::vector<PhysicsWorld*> worlds_;  // in creation order
};

}  // namespace engine
