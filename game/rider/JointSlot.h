#pragma once
// One joint of an object, by its place among the object's joints. Scene files can name objects but
// not one of several joints on an object (a hand carries its elbow and its grip on the handle), so
// a slot names the object and the index; Bind() takes the joint once, before any of them is
// destroyed (destroying one would shift the indices of the others).
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/Joint2D.h"

namespace engine {
template <class T>
class FieldTable;
}

struct JointSlot {
  engine::Ref<engine::GameObject> object;
  int index = 0;
  engine::Ref<engine::Joint2D> joint;

  // Takes the index-th joint of the object; a missing one leaves the slot empty.
  void Bind() {
    joint.reset();
    if (!object) return;
    auto joints = object->GetComponents<engine::Joint2D>();
    if (index >= 0 && index < static_cast<int>(joints.size())) joint = joints[static_cast<size_t>(index)];
  }
  static void Fields(engine::FieldTable<JointSlot>& t);
};
