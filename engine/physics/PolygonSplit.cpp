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

using Piece = std::vector<int>;

// Ear clipping of an anticlockwise simple polygon into triangles of vertex indices.
std::vector<Piece> EarClip(const std::vector<P>& v) {
  const int n = static_cast<int>(v.size());
  std::vector<int> prev(n), next(n);
  for (int i = 0; i < n; ++i) {
    prev[i] = (i + n - 1) % n;
    next[i] = (i + 1) % n;
  }
  auto isEar = [&](int i) {
    int a = prev[i], c = next[i];
    if (Cross(v[a], v[i], v[c]) <= 0) return false;
    for (int k = next[c]; k != a; k = next[k]) {
      // Only reflex vertices can lie inside an ear; convex ones are cheaper to skip.
      if (Cross(v[prev[k]], v[k], v[next[k]]) > 0) continue;
      if (InTriangleOrOnEdge(v[a], v[i], v[c], v[k])) return false;
    }
    return true;
  };
  std::vector<Piece> triangles;
  triangles.reserve(n);
  auto unlink = [&](int k) {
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

Result<Path> CleanPath(const Path& path) {
  for (const Vector2& p : path)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return Status::Error("the path has a point that is not a finite number");
  std::vector<P> pts;
  for (const Vector2& p : path)
    if (pts.empty() || Dist2(pts.back(), ToP(p)) >= double(kWeldDistance) * kWeldDistance) pts.push_back(ToP(p));
  for (bool changed = true; changed && pts.size() >= 3;) {
    changed = false;
    while (pts.size() >= 2 && Dist2(pts.front(), pts.back()) < double(kWeldDistance) * kWeldDistance) pts.pop_back();
    for (size_t i = 0; i < pts.size() && pts.size() >= 3;) {
      const size_t n = pts.size();
      P a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
      if (LineDistance(b, a, c) < kCollinearTolerance || Dist2(b, c) < double(kWeldDistance) * kWeldDistance) {
        pts.erase(pts.begin() + static_cast<long>(i));
        changed = true;
      } else {
        ++i;
      }
    }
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
  // Bounding boxes first: long strokes have hundreds of edges, few of them near each other.
  struct Box {
    double x0, y0, x1, y1;
  };
  std::vector<Box> boxes(n);
  for (size_t i = 0; i < n; ++i) {
    P a = ToP(path[i]), b = ToP(path[(i + 1) % n]);
    boxes[i] = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }
  for (size_t i = 0; i < n; ++i) {
    P a = ToP(path[i]), b = ToP(path[(i + 1) % n]);
    for (size_t j = i + 1; j < n; ++j) {
      if (boxes[j].x0 > boxes[i].x1 || boxes[j].x1 < boxes[i].x0 || boxes[j].y0 > boxes[i].y1 ||
          boxes[j].y1 < boxes[i].y0)
        continue;
      P c = ToP(path[j]), d = ToP(path[(j + 1) % n]);
      bool neighbours = j == i + 1 || (i == 0 && j == n - 1);
      if (neighbours) {
        // Neighbours share one vertex; they must not fold back onto each other.
        P shared = j == i + 1 ? b : a;
        P other1 = j == i + 1 ? a : b, other2 = j == i + 1 ? d : c;
        if (Cross(shared, other1, other2) == 0 && (other1.x - shared.x) * (other2.x - shared.x) + (other1.y - shared.y) * (other2.y - shared.y) > 0)
          return false;
        continue;
      }
      if (SegmentsMeet(a, b, c, d)) return false;
    }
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
