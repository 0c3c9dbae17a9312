#pragma once
// Splits a simple polygon (concave allowed) into convex pieces Box2D accepts: ear clipping, then
// Hertel-Mehlhorn merging of neighbouring pieces while they stay convex and small enough. The main
// input is the outline of a drawn stroke: a long thin band with bends and hairpins.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace engine::polygon {

using Path = std::vector<Vector2>;

// Box2D's own limits: at most 8 vertices per polygon, and points closer than half the linear slop
// are merged by b2PolygonShape::Set (which aborts when fewer than 3 remain). We weld at the full
// linear slop so no piece comes near that edge.
inline constexpr int kMaxPieceVertices = 8;
inline constexpr float kWeldDistance = 0.005f;
// A vertex closer than this to the line through its neighbours adds nothing and is dropped.
inline constexpr float kCollinearTolerance = 1e-4f;
// Pieces below this area are slivers Box2D cannot compute a centroid for.
inline constexpr float kMinPieceArea = 1e-6f;

// Signed area: positive for an anticlockwise path.
double SignedArea(const Path& path);

// Welds near-duplicate points, drops collinear points and spikes, orients anticlockwise.
// Fails for non-finite values and for fewer than 3 distinct points.
Result<Path> CleanPath(const Path& path);

// True when no two edges of the closed path cross or touch, other than neighbours at their
// shared vertex.
bool IsSimple(const Path& path);

// Cleans, checks and splits a path into anticlockwise convex pieces of 3 to maxVertices points
// whose union is the path's area.
Result<std::vector<Path>> SplitConvex(const Path& path, int maxVertices = kMaxPieceVertices);

// Whether b2PolygonShape::Set takes these points without an assertion: 3 to 8 points, pairwise
// apart, a proper area.
bool IsSafeConvexPiece(const Vector2* points, int count);

}  // namespace engine::polygon
