#pragma once
// Hooks through which engine modules (physics, rendering, audio, HTTP) join the frame loop
// without the core knowing them.
namespace engine {

class Scene;

class EngineModule {
 public:
  virtual ~EngineModule() = default;
  // A scene was created (before its objects wake) or is about to go (after its objects are destroyed).
  virtual void OnSceneCreated(Scene&) {}
  virtual void OnSceneDestroyed(Scene&) {}
  // After input is sampled, before the fixed steps: poll outside work (HTTP, loading).
  virtual void BeginFrame() {}
  // After every FixedUpdate of one fixed step: step the simulation and send its callbacks.
  virtual void FixedStep(float /*dt*/) {}
  // After LateUpdate.
  virtual void Render() {}
  // Last, after destruction and scene changes.
  virtual void EndFrame() {}
};

}  // namespace engine
