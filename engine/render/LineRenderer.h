#pragma once
// A stroke through a list of points, drawn as triangles. Geometry is rebuilt only when the points or
// the style change, and re-projected only when the view (or, in local space, the transform) moves.
#include <vector>

#include "engine/render/LineGeometry.h"
#include "engine/render/Renderer2D.h"
#include "engine/core/Transform.h"

namespace engine {

class LineRenderer : public Renderer2D {
 public:
  bool useWorldSpace = true;  // false: positions are in the object's local space
  float startWidth = 0.1f, endWidth = 0.1f;
  Color startColor = Color::White(), endColor = Color::White();
  int numCornerVertices = 0;
  int numCapVertices = 0;

  int positionCount() const { return int(positions_.size()); }
  // Grows with copies of the last point (or the origin), or drops points from the end.
  void SetPositionCount(int count);
  void SetPosition(int index, Vector3 position);
  Vector3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vector3>& positions);
  const std::vector<Vector3>& GetPositions() const { return positions_; }
  void SetWidth(float width) { startWidth = endWidth = width; }

  // The triangles in the positions' space, rebuilt if anything changed.
  const LineMesh& mesh();

  Status Validate() const override;
  void Draw(RenderContext& context, const CameraView& view) override;

 private:
  LineStyle Style() const;

  std::vector<Vector3> positions_;
  bool dirty_ = true;
  LineStyle builtStyle_;
  LineMesh mesh_;
  std::vector<Vector2> flat_;
  // Screen vertices for the view and transform they were projected with.
  std::vector<Vertex> screen_;
  bool projected_ = false;
  CameraView projectedView_;
  Affine2 projectedTransform_;
};

}  // namespace engine
