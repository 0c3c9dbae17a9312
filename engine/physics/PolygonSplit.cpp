#include "engine/physics/PolygonSplit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace engine::polygon {
namespace {

struct P {
  double x, y;
};

P ToP(Vector2 v) { return {v.x, v.y}; }
double Cross(P o, P a, P b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
double Dist2(P a, P b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// Distance of p from the line through a and b (from a itself when a and b coincide).
double LineDistance(P p, P a, P b) {
  double len = std::sqrt(Dist2(a, b));
  if (len < kWeldDistance) return std::sqrt(Dist2(p, a));
  return std::fabs(Cross(a, b, p)) / len;
}

int Sign(double v) { return (v > 0) - (v < 0); }

bool OnSegment(P a, P b, P p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Closed-segment intersection, touching included.
bool SegmentsMeet(P a, P b, P c, P d) {
  int d1 = Sign(Cross(c, d, a)), d2 = Sign(Cross(c, d, b));
  int d3 = Sign(Cross(a, b, c)), d4 = Sign(Cross(a, b, d));
  if (d1 != d2 && d3 != d4 && d1 * d2 <= 0 && d3 * d4 <= 0 && (d1 || d2) && (d3 || d4)) return true;
  if (d1 == 0 && OnSegment(c, d, a)) return true;
  if (d2 == 0 && OnSegment(c, d, b)) return true;
  if (d3 == 0 && OnSegment(a, b, c)) return true;
  if (d4 == 0 && OnSegment(a, b, d)) return true;
  return false;
}

bool InTriangleOrOnEdge(P a, P b, P c, P p) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}


struct Box {
  double x0, y0, x1, y1;
  bool Meets(const Box& o) const { return !(o.x0 > x1 || o.x1 < x0 || o.y0 > y1 || o.y1 < y0); }
};

Box BoxOf(P a, P b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}; }

// Items (boxes) bucketed on a uniform grid, so that a query meets only the items near it: what keeps
// the simplicity test and the ear search linear on long strokes instead of testing every pair. The
// cell is the mean item size (a stroke's outline edges are all about Gap long), made coarser where
// the items are spread thin (a big circle's long chords would visit many empty cells), so the grid
// never has more than a few cells per item.
class BoxGrid {
 public:
  static constexpr double kCellsPerItem = 4;

  BoxGrid(std::vector<Box> items, double meanSize) : items_(std::move(items)) {
    if (items_.empty()) return;
    world_ = items_[0];
    for (const Box& b : items_) world_ = {std::min(world_.x0, b.x0), std::min(world_.y0, b.y0), std::max(world_.x1, b.x1), std::max(world_.y1, b.y1)};
    double w = world_.x1 - world_.x0, h = world_.y1 - world_.y0, n = static_cast<double>(items_.size());
    cell_ = std::max({meanSize, std::sqrt(w * h / (kCellsPerItem * n)), std::max(w, h) / n, 1e-9});
    columns_ = static_cast<long long>(w / cell_) + 1;
    rows_ = static_cast<long long>(h / cell_) + 1;
    // Two passes: count per cell, then fill one flat array (no per-cell allocations).
    start_.assign(static_cast<size_t>(columns_ * rows_ + 1), 0);
    isHuge_.assign(items_.size(), false);
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<int> fill;
      if (pass == 1) {
        for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
        members_.resize(static_cast<size_t>(start_.back()));
        fill.assign(start_.begin(), start_.end() - 1);
      }
      for (size_t i = 0; i < items_.size(); ++i) {
        Range r = RangeOf(items_[i]);
        if (r.Cells() > n) {
          // An item wider than the whole list is met by every query.
          if (pass == 0) {
            huge_.push_back(static_cast<int>(i));
            isHuge_[i] = true;
          }
          continue;
        }
        for (long long y = r.y0; y <= r.y1; ++y)
          for (long long x = r.x0; x <= r.x1; ++x) {
            long long c = y * columns_ + x;
            if (pass == 0) ++start_[static_cast<size_t>(c) + 1];
            else members_[static_cast<size_t>(fill[static_cast<size_t>(c)]++)] = static_cast<int>(i);
          }
      }
    }
  }

  // Calls f(index) once for each item whose box meets `query`, until f returns false; returns
  // whether every call returned true.
  template <class F>
  bool ForEachMeeting(const Box& query, F&& f) const {
    if (items_.empty()) return true;
    for (int i : huge_)
      if (items_[i].Meets(query) && !f(i)) return false;
    Range r = RangeOf(query);
    if (r.Cells() > static_cast<double>(items_.size())) {
      // A query wider than the list: scanning every item is cheaper than visiting the cells.
      for (size_t i = 0; i < items_.size(); ++i)
        if (!isHuge_[i] && items_[i].Meets(query) && !f(static_cast<int>(i))) return false;
      return true;
    }
    for (long long y = r.y0; y <= r.y1; ++y)
      for (long long x = r.x0; x <= r.x1; ++x) {
        long long c = y * columns_ + x;
        for (int k = start_[static_cast<size_t>(c)]; k < start_[static_cast<size_t>(c) + 1]; ++k) {
          int i = members_[static_cast<size_t>(k)];
          // An item in several cells is reported from the first cell it shares with the query.
          Range ri = RangeOf(items_[i]);
          if (x != std::max(ri.x0, r.x0) || y != std::max(ri.y0, r.y0)) continue;
          if (items_[i].Meets(query) && !f(i)) return false;
        }
      }
    return true;
  }

 private:
  struct Range {
    long long x0, y0, x1, y1;
    double Cells() const { return double(x1 - x0 + 1) * double(y1 - y0 + 1); }
  };
  // Cells outside the world are clamped onto its border cells, which only holds items inside.
  static long long CellOf(double v, double origin, double cell, long long count) {
    return static_cast<long long>(std::clamp(std::floor((v - origin) / cell), 0.0, static_cast<double>(count - 1)));
  }
  Range RangeOf(const Box& b) const {
    return {CellOf(b.x0, world_.x0, cell_, columns_), CellOf(b.y0, world_.y0, cell_, rows_),
            CellOf(b.x1, world_.x0, cell_, columns_), CellOf(b.y1, world_.y0, cell_, rows_)};
  }

  std::vector<Box> items_;
  Box world_{};
  double cell_ = 1;
  long long columns_ = 1, rows_ = 1;
  // Cell c holds members_[start_[c]] .. members_[start_[c + 1] - 1], in item order.
  std::vector<int> start_;
  std::vector<int> members_;
  std::vector<int> huge_;
  std::vector<bool> isHuge_;
};

using Piece = std::vector<int>;

// Mean length of the closed path's edges.
double MeanEdge(const std::vector<P>& v) {
  double sum = 0;
  for (size_t i = 0; i < v.size(); ++i) sum += std::sqrt(Dist2(v[i], v[(i + 1) % v.size()]));
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// Ear clipping of an anticlockwise simple polygon into triangles of vertex indices.
std::vector<Piece> EarClip(const std::vector<P>& v) {
  const int n = static_cast<int>(v.size());
  std::vector<int> prev(n), next(n);
  std::vector<bool> alive(n, true);
  for (int i = 0; i < n; ++i) {
    prev[i] = (i + n - 1) % n;
    next[i] = (i + 1) % n;
  }
  // Only vertices that are not convex can lie inside an ear, and clipping never makes a convex
  // vertex reflex: the grid holds the reflex ones of the start, the test skips those turned convex.
  std::vector<Box> reflexBoxes;
  std::vector<int> reflexVertex;
  for (int i = 0; i < n; ++i)
    if (Cross(v[prev[i]], v[i], v[next[i]]) <= 0) {
      reflexBoxes.push_back({v[i].x, v[i].y, v[i].x, v[i].y});
      reflexVertex.push_back(i);
    }
  const BoxGrid reflex(std::move(reflexBoxes), MeanEdge(v));
  auto isEar = [&](int i) {
    int a = prev[i], c = next[i];
    if (Cross(v[a], v[i], v[c]) <= 0) return false;
    Box triangle = BoxOf(v[a], v[i]);
    triangle = {std::min(triangle.x0, v[c].x), std::min(triangle.y0, v[c].y), std::max(triangle.x1, v[c].x), std::max(triangle.y1, v[c].y)};
    return reflex.ForEachMeeting(triangle, [&](int r) {
      int k = reflexVertex[r];
      if (!alive[k] || k == a || k == i || k == c) return true;
      if (Cross(v[prev[k]], v[k], v[next[k]]) > 0) return true;
      return !InTriangleOrOnEdge(v[a], v[i], v[c], v[k]);
    });
  };
  std::vector<Piece> triangles;
  triangles.reserve(n);
  auto unlink = [&](int k) {
    alive[k] = false;
    next[prev[k]] = next[k];
    prev[next[k]] = prev[k];
  };
  int remaining = n, i = 0;
  while (remaining > 3) {
    int ear = -1;
    for (int k = 0, j = i; k < remaining; ++k, j = next[j])
      if (isEar(j)) {
        ear = j;
        break;
      }
    if (ear < 0) {
      // No ear: clipping left a vertex exactly on the line of its neighbours. It goes without
      // changing the area; then the search starts again.
      for (int k = 0, j = i; k < remaining; ++k, j = next[j])
        if (Cross(v[prev[j]], v[j], v[next[j]]) == 0) {
          ear = j;
          break;
        }
      if (ear < 0) return {};
    } else {
      triangles.push_back({prev[ear], ear, next[ear]});
    }
    i = prev[ear];
    unlink(ear);
    --remaining;
  }
  if (Cross(v[prev[i]], v[i], v[next[i]]) > 0) triangles.push_back({prev[i], i, next[i]});
  return triangles;
}

bool ConvexAnticlockwise(const std::vector<P>& v, const Piece& piece) {
  const size_t m = piece.size();
  for (size_t k = 0; k < m; ++k)
    if (Cross(v[piece[k]], v[piece[(k + 1) % m]], v[piece[(k + 2) % m]]) < 0) return false;
  return true;
}

// piece i holds edge a->b, piece j holds b->a: the merged piece walks i from b round to a, then
// j's vertices strictly between a and b.
Piece Joined(const Piece& pi, const Piece& pj, int a, int b) {
  auto rotateTo = [](const Piece& p, int start) {
    Piece r;
    size_t s = 0;
    while (p[s] != start) ++s;
    for (size_t k = 0; k < p.size(); ++k) r.push_back(p[(s + k) % p.size()]);
    return r;
  };
  Piece out = rotateTo(pi, b);  // b ... a
  Piece rj = rotateTo(pj, a);   // a ... b
  for (size_t k = 1; k + 1 < rj.size(); ++k) out.push_back(rj[k]);
  return out;
}

// Hertel-Mehlhorn: remove diagonals whose removal keeps both ends convex.
std::vector<Piece> Merge(const std::vector<P>& v, std::vector<Piece> pieces, int maxVertices) {
  std::map<std::pair<int, int>, int> owner;  // directed edge -> piece index (lookup only)
  for (int p = 0; p < static_cast<int>(pieces.size()); ++p)
    for (size_t k = 0; k < pieces[p].size(); ++k)
      owner[{pieces[p][k], pieces[p][(k + 1) % pieces[p].size()]}] = p;
  std::vector<bool> alive(pieces.size(), true);
  for (int p = 0; p < static_cast<int>(pieces.size()); ++p) {
    for (bool merged = true; merged && alive[p];) {
      merged = false;
      Piece& pi = pieces[p];
      for (size_t k = 0; k < pi.size(); ++k) {
        int a = pi[k], b = pi[(k + 1) % pi.size()];
        auto it = owner.find({b, a});
        if (it == owner.end() || it->second == p || !alive[it->second]) continue;
        int q = it->second;
        if (static_cast<int>(pi.size() + pieces[q].size()) - 2 > maxVertices) continue;
        Piece joined = Joined(pi, pieces[q], a, b);
        if (!ConvexAnticlockwise(v, joined)) continue;
        owner.erase({a, b});
        owner.erase({b, a});
        for (size_t e = 0; e < pieces[q].size(); ++e) {
          auto key = std::make_pair(pieces[q][e], pieces[q][(e + 1) % pieces[q].size()]);
          if (auto o = owner.find(key); o != owner.end() && o->second == q) o->second = p;
        }
        alive[q] = false;
        pieces[q].clear();
        pi = std::move(joined);
        merged = true;
        break;
      }
    }
  }
  std::vector<Piece> out;
  for (size_t p = 0; p < pieces.size(); ++p)
    if (alive[p]) out.push_back(std::move(pieces[p]));
  return out;
}

// Drops vertices that lie on the line of their neighbours (left where merging met a straight side).
Path Simplified(const std::vector<P>& v, const Piece& piece) {
  Path out;
  const size_t m = piece.size();
  for (size_t k = 0; k < m; ++k) {
    P a = v[piece[(k + m - 1) % m]], b = v[piece[k]], c = v[piece[(k + 1) % m]];
    if (LineDistance(b, a, c) < kCollinearTolerance * 0.01) continue;
    out.push_back({static_cast<float>(b.x), static_cast<float>(b.y)});
  }
  return out;
}

}  // namespace

double SignedArea(const Path& path) {
  double a = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    P p = ToP(path[i]), q = ToP(path[(i + 1) % path.size()]);
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

namespace {

// Whether b adds nothing between a and c: on their line, or welded to c.
bool Redundant(P a, P b, P c) {
  return LineDistance(b, a, c) < kCollinearTolerance || Dist2(b, c) < double(kWeldDistance) * kWeldDistance;
}

// One pass round the closed path, dropping redundant points; each point is judged against the last
// one kept and the next one. Linear: a stroke's outline is mostly collinear points to drop.
bool DropRedundant(std::vector<P>& pts) {
  const size_t n = pts.size();
  std::vector<P> kept;
  kept.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (kept.size() + (n - i) < 3) {  // too few left to judge: the rest stays as it is
      kept.insert(kept.end(), pts.begin() + static_cast<long>(i), pts.end());
      break;
    }
    P a = kept.empty() ? pts[n - 1] : kept.back();
    P c = i + 1 < n ? pts[i + 1] : kept.front();
    if (!Redundant(a, pts[i], c)) kept.push_back(pts[i]);
  }
  bool changed = kept.size() != n;
  pts = std::move(kept);
  return changed;
}

}  // namespace

Result<Path> CleanPath(const Path& path) {
  for (const Vector2& p : path)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return Status::Error("the path has a point that is not a finite number");
  std::vector<P> pts;
  for (const Vector2& p : path)
    if (pts.empty() || Dist2(pts.back(), ToP(p)) >= double(kWeldDistance) * kWeldDistance) pts.push_back(ToP(p));
  for (bool changed = true; changed && pts.size() >= 3;) {
    while (pts.size() >= 2 && Dist2(pts.front(), pts.back()) < double(kWeldDistance) * kWeldDistance) pts.pop_back();
    changed = pts.size() >= 3 && DropRedundant(pts);
  }
  if (pts.size() < 3) return Status::Error("the path needs at least 3 distinct points that are not on one line");
  Path out;
  for (P p : pts) out.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  if (SignedArea(out) < 0) std::reverse(out.begin(), out.end());
  return out;
}

bool IsSimple(const Path& path) {
  const size_t n = path.size();
  if (n < 3) return false;
  for (const Vector2& p : path)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  // Only edges whose boxes meet can touch: the grid hands each edge the few near it.
  std::vector<Box> boxes(n);
  double size = 0;
  for (size_t i = 0; i < n; ++i) {
    boxes[i] = BoxOf(ToP(path[i]), ToP(path[(i + 1) % n]));
    size += std::max(boxes[i].x1 - boxes[i].x0, boxes[i].y1 - boxes[i].y0);
  }
  const BoxGrid grid(boxes, size / static_cast<double>(n));
  for (size_t i = 0; i < n; ++i) {
    P a = ToP(path[i]), b = ToP(path[(i + 1) % n]);
    bool clear = grid.ForEachMeeting(boxes[i], [&](int found) {
      size_t j = static_cast<size_t>(found);
      if (j <= i) return true;  // each pair once
      P c = ToP(path[j]), d = ToP(path[(j + 1) % n]);
      bool neighbours = j == i + 1 || (i == 0 && j == n - 1);
      if (neighbours) {
        // Neighbours share one vertex; they must not fold back onto each other.
        P shared = j == i + 1 ? b : a;
        P other1 = j == i + 1 ? a : b, other2 = j == i + 1 ? d : c;
        return !(Cross(shared, other1, other2) == 0 &&
                 (other1.x - shared.x) * (other2.x - shared.x) + (other1.y - shared.y) * (other2.y - shared.y) > 0);
      }
      return !SegmentsMeet(a, b, c, d);
    });
    if (!clear) return false;
  }
  return true;
}

Result<std::vector<Path>> SplitConvex(const Path& path, int maxVertices) {
  if (maxVertices < 3 || maxVertices > kMaxPieceVertices) return Status::Error("pieces need 3 to 8 vertices");
  auto cleaned = CleanPath(path);
  if (!cleaned) return cleaned.status();
  if (!IsSimple(cleaned.value())) return Status::Error("the path crosses or touches itself");
  if (SignedArea(cleaned.value()) < kMinPieceArea) return Status::Error("the path encloses no area");
  std::vector<P> v;
  for (Vector2 p : cleaned.value()) v.push_back(ToP(p));
  std::vector<Piece> triangles = EarClip(v);
  if (triangles.empty()) return Status::Error("the path could not be split into convex pieces");
  std::vector<Piece> pieces = Merge(v, std::move(triangles), maxVertices);
  std::vector<Path> out;
  for (const Piece& piece : pieces) {
    Path p = Simplified(v, piece);
    if (IsSafeConvexPiece(p.data(), static_cast<int>(p.size()))) out.push_back(std::move(p));
  }
  if (out.empty()) return Status::Error("the path is too thin to collide with");
  return out;
}

bool IsSafeConvexPiece(const Vector2* points, int count) {
  if (count < 3 || count > kMaxPieceVertices) return false;
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
    for (int j = i + 1; j < count; ++j)
      if (Dist2(ToP(points[i]), ToP(points[j])) < double(kWeldDistance) * kWeldDistance) return false;
  }
  // Area relative to the first point, as b2ComputeCentroid computes it.
  double area = 0;
  P o = ToP(points[0]);
  for (int i = 1; i + 1 < count; ++i) area += Cross(o, ToP(points[i]), ToP(points[i + 1])) / 2;
  return std::fabs(area) >= kMinPieceArea;
}

}  // namespace engine::polygon
