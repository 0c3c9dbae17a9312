/*
 * Keeps the polygon paths together with a cache of their convex pieces, and turns those pieces
 * into Box2D shapes. The setters edit a copy, split it, and commit and rebuild only if the split
 * succeeds, so paths and pieces stay matched. BuildShapes works from the cache and splits first if
 * split_ is false.
 */
#include "engine/physics/PolygonCollider2D.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/PolygonSplit.h"

namespace engine {

const PolygonCollider2D::Path& PolygonCollider2D::GetPath(int index) const {
  // Static, so the reference returned for a bad index stays valid.
  static const Path kEmpty;
  return index >= 0 && index < pathCount() ? paths_[index] : kEmpty;
}

// A negative count means zero. Added slots are empty and give no pieces until filled.
void PolygonCollider2D::SetPathCount(int count) {
  std::vector<Path> paths = paths_;
  paths.resize(static_cast<size_t>(std::max(0, count)));
  if (Split(paths)) {
    paths_ = std::move(paths);
    Rebuild();
  }
}

Status PolygonCollider2D::SetPath(int index, const Path& points) {
  if (index < 0) {
    log::Warning("PolygonCollider2D on \"" + gameObject().Path() + "\": path index must not be negative");
    return Status::Error("path index must not be negative");
  }
  // An index equal to the current count appends one path. Failures past this point are logged by
  // SetPaths.
  std::vector<Path> paths = paths_;
  if (static_cast<size_t>(index) >= paths.size()) paths.resize(static_cast<size_t>(index) + 1);
  paths[index] = points;
  return SetPaths(std::move(paths));
}

Status PolygonCollider2D::SetPaths(std::vector<Path> paths) {
  Status s = Status::Ok();
  for (size_t i = 0; i < paths.size() && s; ++i)
    if (paths[i].size() < 3) s = Status::Error("path " + std::to_string(i) + ": fewer than 3 points");
  if (s) s = Split(paths);
  if (!s) {
    log::Warning("PolygonCollider2D on \"" + gameObject().Path() + "\": " + s.message());
    return s;
  }
  paths_ = std::move(paths);
  Rebuild();
  return Status::Ok();
}

// Pieces are collected locally and stored only at the end, so a failure on a later path leaves the
// cache untouched.
Status PolygonCollider2D::Split(const std::vector<Path>& paths) const {
  std::vector<Path> pieces;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (paths[i].empty()) continue;  // a path slot not filled yet
    auto split = polygon::SplitConvex(paths[i]);
    if (!split) return Status::Error("path " + std::to_string(i) + ": " + split.error());
    for (Path& p : split.value()) pieces.push_back(std::move(p));
  }
  pieces_ = std::move(pieces);
  split_ = true;
  return Status::Ok();
}

// Stricter than Split, which skips empty paths: here each path needs 3 points.
Status PolygonCollider2D::Validate() const {
  if (Status s = ValidateMaterial(); !s) return s;
  if (paths_.empty()) return Status::Error("points: a polygon needs a path of at least 3 points");
  for (size_t i = 0; i < paths_.size(); ++i)
    if (paths_[i].size() < 3) return Status::Error("path " + std::to_string(i) + ": fewer than 3 points");
  return split_ ? Status::Ok() : Split(paths_);
}

void PolygonCollider2D::BuildShapes(const Affine2& toBody, std::vector<std::unique_ptr<b2Shape>>& out) const {
  if (!split_ && !Split(paths_)) return;
  int dropped = 0;
  for (const Path& piece : pieces_) {
    Vector2 pts[polygon::kMaxPieceVertices];
    int n = static_cast<int>(piece.size());
    // The offset is added before the transform, so scale and rotation apply to it as well.
    for (int i = 0; i < n; ++i) pts[i] = toBody.Apply(piece[i] + offset());
    // Checked again after scaling: at scale 0.1 lengths shrink 10 times and areas 100 times, so a
    // piece that passed the split can become too small for Box2D.
    if (!polygon::IsSafeConvexPiece(pts, n)) {
      ++dropped;
      continue;
    }
    b2Vec2 b2pts[polygon::kMaxPieceVertices];
    for (int i = 0; i < n; ++i) b2pts[i] = ToB2(pts[i]);
    auto shape = std::make_unique<b2PolygonShape>();
    // Set builds its own convex hull, so the winding may be reversed by a mirroring transform.
    shape->Set(b2pts, n);
    out.push_back(std::move(shape));
  }
  if (dropped)
    log::Warning("PolygonCollider2D on \"" + gameObject().Path() + "\": " + std::to_string(dropped) +
                 " piece(s) too small at this scale, left out");
}

}  // namespace engine
