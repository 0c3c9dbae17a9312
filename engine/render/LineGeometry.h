#pragma once
// Triangles of a stroke through points: one quad per segment, a fan at each joint on the outer side
// of the turn (a bevel with no corner vertices), and half-disc caps at the ends when asked. Width
// and colour run from start to end by length along the stroke.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct LineStyle {
  float startWidth = 0.1f, endWidth = 0.1f;
  Color startColor = Color::White(), endColor = Color::White();
  int cornerVertices = 0;  // extra vertices rounding each joint
  int capVertices = 0;     // extra vertices rounding each end; 0: square ends at the points
  bool operator==(const LineStyle&) const = default;
};

struct LineMesh {
  std::vector<Vector2> positions;
  std::vector<Color> colors;
  std::vector<int> indices;  // three per triangle
  Vector2 min, max;          // bounds of the positions
  void Clear() {
    positions.clear();
    colors.clear();
    indices.clear();
  }
};

// Points closer together than a tiny distance count as one; fewer than two distinct points give an
// empty mesh.
void BuildLineMesh(const std::vector<Vector2>& points, const LineStyle& style, LineMesh& out);

}  // namespace engine
