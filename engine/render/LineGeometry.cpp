/*
 * Builds a coloured triangle list for a stroke in three steps that append to the same buffers: a
 * quad per segment, a fan per joint that turns, then the end caps if the style asks for them.
 * Near-duplicate points are dropped first, so the later divisions by length never meet a zero.
 * Half-width and colour are worked out once per kept point and shared by the pieces that meet
 * there, so their edges line up. The bounds come last, because fans and caps can reach beyond the
 * quads.
 */
#include "engine/render/LineGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr float kSamePoint = 1e-6f;
constexpr float kStraight = 1e-5f;

float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
Vector2 Left(Vector2 d) { return {-d.y, d.x}; }

class MeshWriter {
 public:
  explicit MeshWriter(LineMesh& mesh) : m_(mesh) {}
  int Add(Vector2 p, Color c) {
    m_.positions.push_back(p);
    m_.colors.push_back(c);
    return int(m_.positions.size()) - 1;
  }
  void Triangle(int a, int b, int c) { m_.indices.insert(m_.indices.end(), {a, b, c}); }
  // A fan about centre from direction `from`, turning by `angle` radians, in `segments` steps.
  void Fan(Vector2 centre, float radius, Color color, Vector2 from, float angle, int segments) {
    int hub = Add(centre, color);
    int previous = Add(centre + from * radius, color);
    for (int j = 1; j <= segments; ++j) {
      int next = Add(centre + Rotate(from, angle * kRad2Deg * float(j) / float(segments)) * radius, color);
      Triangle(hub, previous, next);
      previous = next;
    }
  }

 private:
  LineMesh& m_;
};
}  // namespace

void BuildLineMesh(const std::vector<Vector2>& input, const LineStyle& style, LineMesh& out) {
  out.Clear();
  std::vector<Vector2> p;
  p.reserve(input.size());
  // Each point is compared with the last one kept, not with its neighbour in the input, so a run
  // of tiny steps still adds a point once it has drifted far enough.
  for (Vector2 q : input)
    if (p.empty() || (q - p.back()).SqrMagnitude() > kSamePoint * kSamePoint) p.push_back(q);
  if (p.size() < 2) return;

  const size_t n = p.size();
  std::vector<float> along(n, 0);
  for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + Vector2::Distance(p[i - 1], p[i]);
  std::vector<float> half(n);
  std::vector<Color> color(n);
  for (size_t i = 0; i < n; ++i) {
    // With points at lengths 0, 1 and 4, t is 0, 0.25 and 1; widths from 0.2 to 0.6 then give the
    // middle point 0.3, so a half-width of 0.15.
    float t = along[i] / along[n - 1];
    half[i] = 0.5f * std::max(0.0f, style.startWidth + (style.endWidth - style.startWidth) * t);
    color[i] = Color::Lerp(style.startColor, style.endColor, t);
  }
  std::vector<Vector2> dir(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) dir[i] = (p[i + 1] - p[i]).Normalized();

  out.positions.reserve(n * 6);
  out.colors.reserve(n * 6);
  out.indices.reserve(n * 12);
  MeshWriter w(out);
  for (size_t i = 0; i + 1 < n; ++i) {
    Vector2 nl = Left(dir[i]);
    int a = w.Add(p[i] + nl * half[i], color[i]);
    int b = w.Add(p[i] - nl * half[i], color[i]);
    int c = w.Add(p[i + 1] + nl * half[i + 1], color[i + 1]);
    int d = w.Add(p[i + 1] - nl * half[i + 1], color[i + 1]);
    w.Triangle(a, b, c);
    w.Triangle(b, d, c);
  }
  for (size_t i = 1; i + 1 < n; ++i) {
    Vector2 d0 = dir[i - 1], d1 = dir[i];
    float cross = Cross(d0, d1), dot = Vector2::Dot(d0, d1);
    if (std::fabs(cross) < kStraight && dot > 0) continue;
    // The gap opens on the side away from the turn.
    float side = cross > 0 ? -1.0f : 1.0f;
    Vector2 from = Left(d0) * side, to = Left(d1) * side;
    // Going right then up, d0 is (1, 0) and d1 is (0, 1): side is -1, from is (0, -1), to is (1,
    // 0) and the angle is +90 degrees, which fills the lower right corner.
    float angle = std::atan2(Cross(from, to), Vector2::Dot(from, to));
    if (std::fabs(cross) < kStraight) angle = side * -kPi;  // a full turn back: round the far end
    w.Fan(p[i], half[i], color[i], from, angle, std::max(0, style.cornerVertices) + 1);
  }
  if (style.capVertices > 0) {
    int segments = style.capVertices + 1;
    // Turning +180 degrees from the left of the first direction sweeps behind the start; the end
    // cap begins on the right so that the same turn sweeps ahead.
    w.Fan(p[0], half[0], color[0], Left(dir[0]), kPi, segments);
    w.Fan(p[n - 1], half[n - 1], color[n - 1], -Left(dir[n - 2]), kPi, segments);
  }

  out.min = out.max = out.positions[0];
  for (Vector2 q : out.positions) {
    out.min = {std::min(out.min.x, q.x), std::min(out.min.y, q.y)};
    out.max = {std::max(out.max.x, q.x), std::max(out.max.y, q.y)};
  }
}

}  // namespace engine
