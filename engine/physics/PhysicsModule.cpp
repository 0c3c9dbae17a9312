/*
 * Keeps one PhysicsWorld per scene, steps them all and holds the layer collision matrix they
 * share. The scene's data owns the world and worlds_ only points to it, so OnSceneDestroyed must
 * take the pointer out before that data is freed. Lookups give nullptr when there is no engine.
 */
#include "engine/physics/PhysicsModule.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {
bool ValidLayer(int layer) { return layer >= 0 && layer < layers::kCount; }
// Beyond this a step costs more than a frame without making the game's stacks any steadier.
constexpr int kMaxSolverIterations = 100;
}  // namespace

PhysicsModule::PhysicsModule() {
  // Without an engine the members keep their initial values.
  if (Engine* e = Engine::TryGet()) {
    Settings& s = e->settings();
    velocityIterations = s.GetIntIn("physics.velocityIterations", velocityIterations, 1, kMaxSolverIterations);
    positionIterations = s.GetIntIn("physics.positionIterations", positionIterations, 1, kMaxSolverIterations);
    queriesHitTriggers = s.GetBool("physics.queriesHitTriggers", queriesHitTriggers);
  }
}

PhysicsModule::~PhysicsModule() = default;

PhysicsModule* PhysicsModule::Get() {
  Engine* e = Engine::TryGet();
  return e ? e->GetModule<PhysicsModule>() : nullptr;
}

void PhysicsModule::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!ValidLayer(a) || !ValidLayer(b)) {
    log::Warning("IgnoreLayerCollision: layers must be 0-31 (got " + std::to_string(a) + ", " + std::to_string(b) + ")");
    return;
  }
  // Both rows are written so the answer does not depend on argument order: ignoring layers 3 and 5
  // sets bit 5 in row 3 and bit 3 in row 5.
  if (ignore) {
    ignoredLayers_[a] |= 1u << b;
    ignoredLayers_[b] |= 1u << a;
  } else {
    ignoredLayers_[a] &= ~(1u << b);
    ignoredLayers_[b] &= ~(1u << a);
  }
  for (PhysicsWorld* w : worlds_) w->Refilter();
}

bool PhysicsModule::GetIgnoreLayerCollision(int a, int b) const {
  // The range checks come first because they guard the array index and the shift; an invalid layer
  // reads as not ignored.
  return ValidLayer(a) && ValidLayer(b) && (ignoredLayers_[a] >> b & 1u);
}

PhysicsWorld* PhysicsModule::WorldOf(const Scene& scene) const { return scene.Data<PhysicsWorld>(); }

PhysicsWorld* PhysicsModule::activeWorld() const {
  Engine* e = Engine::TryGet();
  return e ? WorldOf(e->activeScene()) : nullptr;
}

void PhysicsModule::OnSceneCreated(Scene& scene) {
  worlds_.push_back(&scene.SetData(std::make_unique<PhysicsWorld>(*this)));
}

void PhysicsModule::OnSceneDestroyed(Scene& scene) {
  // The world itself goes with the scene's data, after the scene's objects.
  if (PhysicsWorld* w = WorldOf(scene)) std::erase(worlds_, w);
}

void PhysicsModule::FixedStep(float dt) {
  // Walks a copy, so a scene created during a step cannot invalidate the loop; its world is first
  // stepped on the next call.
  for (PhysicsWorld* w : std::vector<PhysicsWorld*>(worlds_)) w->Step(dt, velocityIterations, positionIterations);
}

}  // namespace engine
