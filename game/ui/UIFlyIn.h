#pragma once
// Slides an interface element from StartPos to EndPos (anchored positions) each time it is shown,
// covering the fraction Speed of the remaining way per physics step, and stopping within 0.1 of
// the end.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class RectTransform;
}

class UIFlyIn : public engine::Component {
 public:
  engine::Vector2 StartPos, EndPos;
  float Speed = 0.1f;
  engine::Ref<engine::RectTransform> rt;

  static constexpr float kArrivedDistance = 0.1f;  // canvas units: close enough to stop moving

  void OnEnable() override;
  void FixedUpdate() override;
  engine::Status Validate() const override;
};
