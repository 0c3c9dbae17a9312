#pragma once
// An axis-aligned world rectangle with a point test; once the level is completed every point passes.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class AreaBounds : public engine::Component {
 public:
  engine::Vector2 Min{-10, -10};
  engine::Vector2 Max{10, 10};
  // Relative to the object's position when set (the usual case in scene files).
  bool RelativeToObject = true;

  bool CheckIfInBounds(engine::Vector2 worldPos) const;
  engine::Vector2 WorldMin() const;
  engine::Vector2 WorldMax() const;
  engine::Status Validate() const override;
};
