#pragma once
// Rectangles and maps of the interface. Layout runs in canvas units with y pointing up (the origin
// at the canvas's lower left); drawing and the pointer use screen pixels with y pointing down.
#include <algorithm>

#include "engine/core/Math.h"
#include "engine/render/RenderContext.h"

namespace engine {

struct UiRect {
  Vector2 min, max;
  Vector2 size() const { return max - min; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  bool operator==(const UiRect&) const = default;
};

// p -> scale * p + offset, per axis: from one node's layout frame to screen pixels.
struct UiMap {
  Vector2 scale{1, 1};
  Vector2 offset;
  Vector2 Apply(Vector2 p) const { return {scale.x * p.x + offset.x, scale.y * p.y + offset.y}; }
  // This map after a scaling by s about the point p of its own frame.
  UiMap ScaledAbout(Vector2 p, Vector2 s) const {
    UiMap m;
    m.scale = {scale.x * s.x, scale.y * s.y};
    m.offset = {scale.x * (p.x - s.x * p.x) + offset.x, scale.y * (p.y - s.y * p.y) + offset.y};
    return m;
  }
  RectF ToScreen(const UiRect& r) const {
    Vector2 a = Apply(r.min), b = Apply(r.max);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  }
};

inline RectF Intersect(const RectF& a, const RectF& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace engine
