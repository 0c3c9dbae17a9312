/*
 * The joint field is not listed, since Bind() fills it.
 */
#include "game/rider/JointSlot.h"

#include "engine/core/ComponentRegistry.h"

void JointSlot::Fields(engine::FieldTable<JointSlot>& t) {
  t.Field("object", &JointSlot::object, engine::kRequired).Field("index", &JointSlot::index);
}
