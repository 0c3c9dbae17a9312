#pragma once
// A collider from simple polygon paths (concave allowed), each split into convex pieces. Several
// paths are allowed and their areas add up; a path must not cross or touch itself.
#include "engine/physics/Collider2D.h"

namespace engine {

class PolygonCollider2D : public Collider2D {
 public:
  using Path = std::vector<Vector2>;

  int pathCount() const { return static_cast<int>(paths_.size()); }
  const Path& GetPath(int index) const;
  // Sets path `index` (paths below it are created empty). On bad input the collider keeps its
  // previous shape, logs a warning and returns the error.
  Status SetPath(int index, const Path& points);
  Status SetPath(const Path& points) { return SetPath(0, points); }
  // Replaces every path at once: one split and one rebuild, however many paths (setting them one
  // by one rebuilds the whole collider each time). Bad input keeps the old shape and warns.
  Status SetPaths(std::vector<Path> paths);
  void SetPathCount(int count);
  // Convex pieces of every path, in the object's local coordinates (offset not applied).
  const std::vector<Path>& pieces() const { return pieces_; }

  Status Validate() const override;

 protected:
  void BuildShapes(const Affine2& toBody, std::vector<std::unique_ptr<b2Shape>>& out) const override;

 private:
  friend struct PhysicsFields;
  // Splits every path; on success replaces the pieces.
  Status Split(const std::vector<Path>& paths) const;

  std::vector<Path> paths_;
  // Split lazily for paths set from a file (Validate), at once for paths set from code.
  mutable std::vector<Path> pieces_;
  mutable bool split_ = true;
};

}  // namespace engine
