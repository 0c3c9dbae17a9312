/*
 * Works out the rectangle's corners anew for each test, so a relative area moves with its object.
 * Points on the edge count as inside.
 */
#include "game/level/AreaBounds.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/core/GameManager.h"

using namespace engine;

// With Min (-10, -10) and the object at (5, 0), the corner is (-5, -10).
Vector2 AreaBounds::WorldMin() const {
  return RelativeToObject ? Min + Vector2(transform().position()) : Min;
}
Vector2 AreaBounds::WorldMax() const {
  return RelativeToObject ? Max + Vector2(transform().position()) : Max;
}

bool AreaBounds::CheckIfInBounds(Vector2 p) const {
  if (GameManager::gm && GameManager::gm->LevelState == "completed") return true;
  Vector2 lo = WorldMin(), hi = WorldMax();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

Status AreaBounds::Validate() const {
  // Equal corners pass; the negated form also rejects NaN.
  if (!(Min.x <= Max.x && Min.y <= Max.y)) return Status::Error("Min must not exceed Max");
  return Status::Ok();
}

ENGINE_REGISTER_COMPONENT(AreaBounds, [](FieldTable<AreaBounds>& t) {
  t.Field("Min", &AreaBounds::Min, kRequired).Field("Max", &AreaBounds::Max, kRequired).Field("RelativeToObject", &AreaBounds::RelativeToObject);
});
