#pragma once
// Watches a group of rider joints: once every one of them has broken it can make the rider fall off
// the scooter and destroy further joints.
#include <vector>

#include "engine/core/Component.h"
#include "game/rider/JointSlot.h"

class JointBreak;

class WhenJointsBreak : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Joint2D>> ActiveJoints;
  std::vector<engine::Ref<JointBreak>> Signals;
  std::vector<JointSlot> BreakTheseObjects;
  bool MakePlayerFall = false;
  bool ShouldDestroy = false;

  // Early, so the watched parts register their joints when they start, whatever the start order.
  void Awake() override;
  void Check(engine::Joint2D* JointBroke);
};
