/*
 * Slows the game while the object named "pHead" is inside the trigger: entering saves the current
 * time scale in LastTimeScale, and leaving restores it.
 */
#include "game/level/SlowMo.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"

using namespace engine;

namespace {
bool IsRiderHead(Collider2D& c) { return c.gameObject().name == "pHead"; }
}  // namespace

void SlowMo::OnTriggerEnter2D(Collider2D& other) {
  // Entered is not cleared on exit, so the slow-down happens once, and a repeated entry cannot
  // overwrite LastTimeScale with the slowed value.
  if (!IsRiderHead(other) || Entered) return;
  LastTimeScale = Time::timeScale();
  Time::SetTimeScale(SlowMoTimeScale);
  Entered = true;
}

void SlowMo::OnTriggerExit2D(Collider2D& other) {
  if (IsRiderHead(other)) Time::SetTimeScale(LastTimeScale);
}

Status SlowMo::Validate() const {
  if (!(SlowMoTimeScale > 0)) return Status::Error("SlowMoTimeScale must be above 0");
  return Status::Ok();
}

ENGINE_REGISTER_COMPONENT(SlowMo, [](FieldTable<SlowMo>& t) {
  t.Field("SlowMoTimeScale", &SlowMo::SlowMoTimeScale, kRequired);
});
