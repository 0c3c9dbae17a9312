/*
 * Holds a stroke's points and caches two stages of work: the mesh in the positions' own space and
 * its vertices projected to the screen. Point edits raise a dirty flag in the setters, while the
 * public style fields are compared with the style last built. A rebuilt mesh clears the projection
 * flag, so Draw has to call mesh() before it tests that flag.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/SortingFields.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
// Exact comparison suits a cache key: a tiny difference only costs one more projection.
bool SameAffine(const Affine2& x, const Affine2& y) {
  return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.t == y.t;
}
}  // namespace

void LineRenderer::SetPositionCount(int count) {
  count = std::max(0, count);
  // Taken before the resize: going from 2 points to 4 repeats the second one twice.
  Vector3 fill = positions_.empty() ? Vector3{} : positions_.back();
  positions_.resize(size_t(count), fill);
  dirty_ = true;
}

void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index < 0 || index >= positionCount()) {
    log::Error("LineRenderer.SetPosition: index " + std::to_string(index) + " outside 0.." +
               std::to_string(positionCount() - 1) + " on \"" + gameObject().Path() + "\"");
    return;
  }
  positions_[size_t(index)] = position;
  dirty_ = true;
}

Vector3 LineRenderer::GetPosition(int index) const {
  // A bad index gives the zero vector without a log entry, unlike SetPosition.
  if (index < 0 || index >= positionCount()) return {};
  return positions_[size_t(index)];
}

void LineRenderer::SetPositions(const std::vector<Vector3>& positions) {
  positions_ = positions;
  dirty_ = true;
}

LineStyle LineRenderer::Style() const {
  return {startWidth, endWidth, startColor, endColor, numCornerVertices, numCapVertices};
}

const LineMesh& LineRenderer::mesh() {
  LineStyle style = Style();
  if (dirty_ || !(style == builtStyle_)) {
    flat_.assign(positions_.begin(), positions_.end());
    BuildLineMesh(flat_, style, mesh_);
    builtStyle_ = style;
    dirty_ = false;
    projected_ = false;
  }
  return mesh_;
}

Status LineRenderer::Validate() const {
  if (startWidth < 0 || endWidth < 0) return Status::Error("line widths must not be negative");
  if (numCornerVertices < 0 || numCapVertices < 0) return Status::Error("vertex counts must not be negative");
  return Renderer2D::Validate();
}

void LineRenderer::Draw(RenderContext& context, const CameraView& view) {
  const LineMesh& m = mesh();
  if (m.positions.empty()) return;
  Affine2 toWorld = useWorldSpace ? Affine2{} : transform().LocalToWorld();
  if (!projected_ || !(view == projectedView_) || !SameAffine(toWorld, projectedTransform_)) {
    screen_.resize(m.positions.size());
    for (size_t i = 0; i < m.positions.size(); ++i)
      screen_[i] = {view.WorldToScreen(toWorld.Apply(m.positions[i])), m.colors[i], {}};
    projected_ = true;
    projectedView_ = view;
    projectedTransform_ = toWorld;
  }
  // The mesh bounds are in the positions' space, so they can be tested against the view directly
  // only for world-space strokes. Screen y runs downwards, which swaps the corners: at 100 pixels
  // per unit on 800x600, centred on the origin, (-1, -1) maps to (300, 400) and (1, 1) to (500,
  // 200), hence the min and fabs.
  if (useWorldSpace) {
    Vector2 a = view.WorldToScreen(m.min), b = view.WorldToScreen(m.max);
    if (!view.Overlaps({std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)})) return;
  }
  context.DrawTriangles(screen_, m.indices);
}

ENGINE_REGISTER_COMPONENT(LineRenderer, [](FieldTable<LineRenderer>& t) {
  // Goes through the setter so that loaded points mark the mesh dirty; the style fields can be
  // bound directly because mesh() compares them.
  t.Setter<std::vector<Vector3>>("positions", [](LineRenderer& r, std::vector<Vector3> p) { r.SetPositions(p); })
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("startWidth", &LineRenderer::startWidth)
      .Field("endWidth", &LineRenderer::endWidth)
      .Field("startColor", &LineRenderer::startColor)
      .Field("endColor", &LineRenderer::endColor)
      .Field("numCornerVertices", &LineRenderer::numCornerVertices)
      .Field("numCapVertices", &LineRenderer::numCapVertices);
  AddSortingFields(t);
});

}  // namespace engine
