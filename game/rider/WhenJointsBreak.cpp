/*
 * Awake makes this component the target of its signals and binds the joints it may destroy. Each
 * Check then strikes one joint from ActiveJoints, and the consequences wait until the list is
 * empty.
 */
#include "game/rider/WhenJointsBreak.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "game/rider/JointBreak.h"
#include "game/rider/Movement.h"

using namespace engine;

void WhenJointsBreak::Awake() {
  for (auto& signal : Signals)
    if (signal) signal->SignalTo = this;
  for (JointSlot& slot : BreakTheseObjects) slot.Bind();
}

void WhenJointsBreak::Check(Joint2D* JointBroke) {
  std::erase_if(ActiveJoints, [&](const Ref<Joint2D>& j) { return j.get() == JointBroke; });
  // With two joints listed, the first break leaves one and stops here; the second goes on.
  if (!ActiveJoints.empty()) return;
  Engine& engine = Engine::Get();
  // The fall needs an object tagged "LevelManager" in the scene; the destruction below does not.
  if (MakePlayerFall && engine.FindWithTag("LevelManager"))
    if (GameObject* scooter = engine.FindWithTag("Scooter"))
      if (auto* m = scooter->GetComponent<Movement>()) m->Dismount();
  if (ShouldDestroy)
    for (JointSlot& slot : BreakTheseObjects)
      if (slot.joint) engine.Destroy(slot.joint.get());
}

ENGINE_REGISTER_COMPONENT(WhenJointsBreak, [](FieldTable<WhenJointsBreak>& t) {
  t.Field("Signals", &WhenJointsBreak::Signals)
      .Field("BreakTheseObjects", &WhenJointsBreak::BreakTheseObjects)
      .Field("MakePlayerFall", &WhenJointsBreak::MakePlayerFall)
      .Field("ShouldDestroy", &WhenJointsBreak::ShouldDestroy);
});
