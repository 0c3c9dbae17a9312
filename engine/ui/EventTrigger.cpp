/*
 * Pairs each accepted press with one release; a release without such a press is ignored.
 */
#include "engine/ui/EventTrigger.h"

namespace engine {

void EventTrigger::OnPointerDown(Vector2) {
  if (!isActiveAndEnabled()) return;
  held_ = true;
  onPointerDown.Invoke();
}

void EventTrigger::OnPointerUp(Vector2) {
  if (!held_) return;
  held_ = false;
  onPointerUp.Invoke();
}

}  // namespace engine
