/*
 * Holds the parts of Component that rely on the engine or the registry: routines run in the Engine
 * with this component as their owner, and changes of the enabled flag are reported to it.
 */
#include "engine/core/Component.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

void ReportEmptyRef() {
#ifndef NDEBUG
  std::fputs("fatal: use of an empty Ref (its object was destroyed)\n", stderr);
  std::abort();
#else
  throw EmptyRefError();
#endif
}

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform; }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is stored in any case; without an engine, or while the owner is in no scene, only the
  // notification is skipped.
  if (Engine* e = Engine::TryGet(); e && owner_ && owner_->scene()) e->NotifyEnabledChanged(*this);
}

std::string Component::TypeName() const { return ComponentRegistry::NameOf(typeid(*this)); }

RoutineHandle Component::StartRoutine(Routine routine) {
  return Engine::Get().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
  handle.Stop();
  // Emptied so that the caller's handle no longer refers to the stopped routine.
  handle = RoutineHandle();
}

void Component::StopAllRoutines() { Engine::Get().StopRoutines(*this); }

}  // namespace engine
