/*
 * Checks the code that cleans outlines, tests them for self-crossing and cuts them into convex
 * pieces, by comparing it with slow, direct reference versions written here. Generated stroke
 * outlines go through the split, and the pieces are judged by shape, total area and a grid of
 * sample points. Broken paths must come back with a reason, and the simplicity test must agree
 * with a check of every edge pair on random input. The last tests put the same paths through
 * PolygonCollider2D in a running engine.
 */
#include "engine/physics/PolygonSplit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/physics/PhysicsTypes.h"

#include "engine/core/Log.h"
#include "engine/physics/PolygonCollider2D.h"
#include "tests/engine/physics/Bands.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace {

using engine::Vector2;
using Path = engine::polygon::Path;

// Even-odd rule: a ray from p towards +x flips the answer at each edge it crosses, so an odd count
// means inside. The winding of the path does not matter. An empty path returns false, because the
// loop body never runs.
bool Inside(const Path& poly, Vector2 p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vector2 a = poly[i], b = poly[j];
    // The half-open comparison counts a vertex at exactly p's height once for two edges passing
    // through it, and skips horizontal edges, so the division never sees b.y equal to a.y.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// Smallest distance from p to any edge, the closing edge included. An empty path gives 1e30.
double DistanceToBoundary(const Path& poly, Vector2 p) {
  double best = 1e30;
  for (size_t i = 0; i < poly.size(); ++i) {
    Vector2 a = poly[i], b = poly[(i + 1) % poly.size()];
    Vector2 ab = b - a;
    // The clamp keeps the nearest point on the segment and off its extended line. The floor of
    // 1e-12 avoids dividing by zero when two neighbouring points coincide, and t is then 0.
    float t = std::clamp(Vector2::Dot(p - a, ab) / std::max(ab.SqrMagnitude(), 1e-12f), 0.0f, 1.0f);
    best = std::min(best, double(Vector2::Distance(p, a + ab * t)));
  }
  return best;
}

struct BandCase {
  const char* name;
  Path centre;
  float width;
};

class BandSplit : public ::testing::TestWithParam<BandCase> {};

// Area alone could hide an overlap that makes up for a gap, so the test also samples points and
// counts how many pieces cover each one.
TEST_P(BandSplit, PiecesAreConvexAndCoverTheOutlineExactly) {
  const Path outline = bands::Outline(GetParam().centre, GetParam().width);
  ASSERT_TRUE(engine::polygon::IsSimple(outline)) << "test band must be simple";
  auto split = engine::polygon::SplitConvex(outline);
  ASSERT_TRUE(split) << split.error();
  const auto& pieces = split.value();

  double pieceArea = 0;
  for (const Path& piece : pieces) {
    ASSERT_GE(piece.size(), 3u);
    // Eight is Box2D's usual limit on the vertices of one polygon shape.
    ASSERT_LE(piece.size(), 8u);
    ASSERT_TRUE(engine::polygon::IsSafeConvexPiece(piece.data(), static_cast<int>(piece.size())));
    for (size_t k = 0; k < piece.size(); ++k) {
      Vector2 a = piece[k], b = piece[(k + 1) % piece.size()], c = piece[(k + 2) % piece.size()];
      // The cross product of a to b and a to c is positive for a counterclockwise turn. The small
      // negative allowance admits nearly straight corners that rounding tips the other way.
      EXPECT_GE((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), -1e-6f) << "piece not convex";
    }
    // The signed area is summed as it is, so a clockwise piece would lower the total and fail the
    // comparison. The outline may wind either way, which is why only its area goes through fabs.
    pieceArea += engine::polygon::SignedArea(piece);
  }
  const double pathArea = std::fabs(engine::polygon::SignedArea(outline));
  EXPECT_NEAR(pieceArea, pathArea, pathArea * 1e-4);
  // Merging must have done its work: far fewer pieces than triangles.
  EXPECT_LT(pieces.size(), outline.size() - 2);

  // The bounds start inside out, so the first point sets all four.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (Vector2 p : outline) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  // A box per piece rejects most far samples cheaply before the edge-by-edge Inside test, which
  // would otherwise run for every piece at every sample.
  std::vector<engine::Bounds2D> boxes;
  for (const Path& piece : pieces) {
    engine::Bounds2D b{piece[0], piece[0]};
    for (Vector2 v : piece) {
      b.min = {std::min(b.min.x, v.x), std::min(b.min.y, v.y)};
      b.max = {std::max(b.max.x, v.x), std::max(b.max.y, v.y)};
    }
    boxes.push_back(b);
  }
  // About 40000 samples, at least seven across the band.
  const float step = std::max(GetParam().width / 7, std::sqrt((x1 - x0) * (y1 - y0) / 40000));
  int checked = 0;
  // The grid reaches one step beyond the outline on each side, so points that no piece may cover
  // are sampled too.
  for (float y = y0 - step; y <= y1 + step; y += step)
    for (float x = x0 - step; x <= x1 + step; x += step) {
      Vector2 p{x, y};
      int covering = 0;
      // Inside the outline the count must be exactly 1: 0 means a gap between pieces and 2 means
      // that pieces overlap. Outside it must be 0.
      for (size_t i = 0; i < pieces.size(); ++i) covering += boxes[i].Contains(p) && Inside(pieces[i], p) ? 1 : 0;
      const int expected = Inside(outline, p) ? 1 : 0;
      // On the boundary itself either answer is right.
      if (covering != expected && DistanceToBoundary(outline, p) >= 1e-3)
        FAIL() << "at " << x << ", " << y << ": covered " << covering << " times, expected " << expected;
      ++checked;
    }
  // Guards against a grid so coarse that the loop proves nothing.
  EXPECT_GT(checked, 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, BandSplit,
    ::testing::Values(BandCase{"Straight", bands::Straight(100, 0.5f), 0.4f},
                      BandCase{"ZigZag", bands::ZigZag(8, 2.0f, 2.5f, 0.5f), 0.4f},
                      BandCase{"Hairpin", bands::Hairpin(6, 0.6f, 0.3f), 0.4f},
                      BandCase{"TightHairpin", bands::Hairpin(4, 0.35f, 0.2f), 0.3f},
                      BandCase{"LongWave", bands::Wave(300, 0.4f, 1.5f, 5.0f), 0.3f}),
    [](const auto& info) { return std::string(info.param.name); });

// The shape is a 3 by 3 square less a notch 1 wide and 2 high, so its area is 9 - 2 = 7. The point
// (1.5, 2) lies in the middle of the notch.
TEST(PolygonSplit, ConcaveShapeKeepsItsNotch) {
  // A U shape: the notch must stay empty.
  Path u{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  auto split = engine::polygon::SplitConvex(u);
  ASSERT_TRUE(split) << split.error();
  for (const Path& piece : split.value()) EXPECT_FALSE(Inside(piece, {1.5f, 2}));
  double area = 0;
  for (const Path& piece : split.value()) area += engine::polygon::SignedArea(piece);
  EXPECT_NEAR(area, 7.0, 1e-5);
}

// Seven points go in and three are dropped, which leaves the four corners. The positive area shows
// that the clockwise input came out counterclockwise.
TEST(PolygonSplit, ClockwisePathsAndNearDuplicatePointsAreCleaned) {
  Path clockwise{{0, 0}, {0, 1}, {0, 1.001f}, {1, 1}, {1, 0.5f}, {1, 0}, {0.5f, 0}};
  auto cleaned = engine::polygon::CleanPath(clockwise);
  ASSERT_TRUE(cleaned) << cleaned.error();
  EXPECT_EQ(cleaned->size(), 4u);  // the weld and the two points on straight sides are gone
  EXPECT_GT(engine::polygon::SignedArea(cleaned.value()), 0);
}

// The message is only a part of the expected error text, looked up with find.
struct BadPath {
  const char* name;
  Path path;
  const char* message;
};

class RefusedPaths : public ::testing::TestWithParam<BadPath> {};

TEST_P(RefusedPaths, AreRefusedWithAReason) {
  auto split = engine::polygon::SplitConvex(GetParam().path);
  ASSERT_FALSE(split);
  EXPECT_NE(split.error().find(GetParam().message), std::string::npos) << split.error();
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// LoopedStroke crosses itself because its centre line comes back down through (2, 0), which its
// first leg already passed. TouchingAtAVertex visits (1, 1) twice without crossing. WeldedToTwo
// lists three points, but the last two are about 0.0014 apart and count as one. Collinear has four
// points, yet only its two ends remain, so it gets the same message as TwoPoints.
INSTANTIATE_TEST_SUITE_P(
    Bad, RefusedPaths,
    ::testing::Values(
        BadPath{"BowTie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, "crosses or touches itself"},
        BadPath{"LoopedStroke",
                bands::Outline(bands::Resample({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, -2}}, 0.5f), 0.4f),
                "crosses or touches itself"},
        BadPath{"TouchingAtAVertex", {{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}}, "crosses or touches itself"},
        BadPath{"TwoPoints", {{0, 0}, {1, 0}}, "at least 3 distinct points"},
        BadPath{"WeldedToTwo", {{0, 0}, {1, 0}, {1.001f, 0.001f}}, "at least 3 distinct points"},
        BadPath{"Collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, "at least 3 distinct points"},
        BadPath{"NotANumber", {{0, 0}, {1, 0}, {kNaN, 1}}, "finite"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the simplicity test against the plain definition ----

// Every pair of edges: crossing or touching fails, as do neighbours folding back onto each other.
bool SimpleByEveryPair(const Path& path) {
  // Edge i runs from path[i] to path[i + 1], and the last edge wraps to path[0]. The work grows
  // with the square of n.
  const size_t n = path.size();
  // Twice the signed area of the triangle o, a, b. In double the small integer coordinates of the
  // grid test give an exact result, so comparing it with zero is reliable there.
  auto cross = [](Vector2 o, Vector2 a, Vector2 b) {
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
  };
  auto sign = [](double v) { return (v > 0) - (v < 0); };
  // Only a bounding box test, so it means "on the segment" only when p is already known to be in
  // line with a and b.
  auto on = [](Vector2 a, Vector2 b, Vector2 p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
  };
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      Vector2 a = path[i], b = path[(i + 1) % n], c = path[j], d = path[(j + 1) % n];
      // Neighbouring edges always share a point, so the general test would reject each polygon.
      // The second condition catches the first and last edges, which meet at path[0].
      if (j == i + 1 || (i == 0 && j == n - 1)) {
        // p and q are the far ends of the two edges. For neighbours in sequence the shared point
        // is b; for the closing pair it is a.
        Vector2 shared = j == i + 1 ? b : a, p = j == i + 1 ? a : b, q = j == i + 1 ? d : c;
        // In line and pointing the same way from the shared point means one edge lies back over
        // the other. A straight continuation has a negative dot product and passes.
        if (cross(shared, p, q) == 0 && Vector2::Dot(p - shared, q - shared) > 0) return false;
        continue;
      }
      // d1 and d2 tell on which side of line cd the points a and b lie; d3 and d4 do the same for
      // c and d against line ab. For the edges (0,0)-(1,1) and (1,0)-(0,1) they are 1, -1, -1 and
      // 1, so both products are negative and the edges cross.
      int d1 = sign(cross(c, d, a)), d2 = sign(cross(c, d, b)), d3 = sign(cross(a, b, c)), d4 = sign(cross(a, b, d));
      if (d1 * d2 < 0 && d3 * d4 < 0) return false;
      // A zero means that an end point is in line with the other edge. It touches only if it also
      // falls within that edge's extent, which covers T-shaped contacts and collinear overlaps.
      if ((d1 == 0 && on(c, d, a)) || (d2 == 0 && on(c, d, b)) || (d3 == 0 && on(a, b, c)) || (d4 == 0 && on(a, b, d)))
        return false;
    }
  return true;
}

// The fixed seed gives the same polygons on each run, so a failing case number can be replayed.
TEST(PolygonSimple, AgreesWithEveryPairOnSmallGridPolygons) {
  // Points on a small integer grid: shared vertices, collinear overlaps and touching edges galore.
  std::mt19937 random(20261224);
  int simple = 0;
  for (int t = 0; t < 20000; ++t) {
    // Gives 3 to 12 vertices with coordinates from 0 up to at most 6; the smallest grid has just
    // four different points, which forces repeats.
    int n = 3 + static_cast<int>(random() % 10), grid = 2 + static_cast<int>(random() % 6);
    Path p;
    // Braced initialisers are evaluated from left to right, so x is always drawn before y and the
    // sequence stays repeatable.
    for (int i = 0; i < n; ++i) p.push_back({float(random() % grid), float(random() % grid)});
    bool expected = SimpleByEveryPair(p);
    simple += expected;
    ASSERT_EQ(engine::polygon::IsSimple(p), expected) << "case " << t;
  }
  EXPECT_GT(simple, 1000) << "the corpus holds simple polygons too";
}

TEST(PolygonSimple, AgreesWithEveryPairOnLongStrokes) {
  std::mt19937 random(7);
  int crossing = 0;
  for (int t = 0; t < 60; ++t) {
    // A finger's wandering stroke; the sharper it turns, the likelier it loops over itself.
    Path centre{{0, 0}};
    // The largest turn per point ranges from 0 to 0.66 radians, so some strokes are straight and
    // others curl tightly.
    float heading = 0, turn = float(random() % 100) / 150.0f;
    std::uniform_real_distribution<float> wobble(-turn, turn);
    // Adds 50 to 449 points, each 0.5 from the one before.
    for (int i = 0, n = 50 + static_cast<int>(random() % 400); i < n; ++i) {
      heading += wobble(random);
      centre.push_back(centre.back() + Vector2(std::cos(heading), std::sin(heading)) * 0.5f);
    }
    Path outline = bands::Outline(centre, 0.4f);
    bool expected = SimpleByEveryPair(outline);
    crossing += !expected;
    ASSERT_EQ(engine::polygon::IsSimple(outline), expected) << "stroke " << t;
  }
  // Both answers must occur, or the agreement would say little. The limits are wide because the
  // standard does not fix how uniform_real_distribution computes its values, so the strokes can
  // differ between libraries.
  EXPECT_GT(crossing, 5);
  EXPECT_LT(crossing, 55);
}

// Products of coordinates near 1e30 exceed the float range, yet the crossing among the first four
// points must still be found and the huge triangle must still count as simple. An infinite
// coordinate makes a path not simple.
TEST(PolygonSimple, AFarOutPointNeitherOverflowsNorHidesACrossing) {
  Path bowTie{{0, 0}, {1, 1}, {1, 0}, {0, 1}, {-1e30f, 0.5f}};
  EXPECT_FALSE(engine::polygon::IsSimple(bowTie));
  EXPECT_TRUE(engine::polygon::IsSimple({{0, 0}, {1e30f, 0}, {0, 1}}));
  EXPECT_FALSE(engine::polygon::IsSimple({{0, 0}, {1, 0}, {std::numeric_limits<float>::infinity(), 1}}));
}

using PolygonColliderTest = physics_test::PhysicsFixture;

TEST_F(PolygonColliderTest, LongStrokeBecomesBox2DPiecesAndCarriesABall) {
  engine::GameObject* line = engine.CreateObject("Line1/");
  line->layer = engine::layers::kLine;
  auto* poly = line->AddComponent<engine::PolygonCollider2D>();
  ASSERT_TRUE(poly->SetPath(bands::Outline(bands::Wave(200, 0.5f, 1.0f, 8.0f), 0.4f)));
  // Each convex piece must have become one physics shape; a lower count would mean that some were
  // refused.
  EXPECT_EQ(poly->shapeCount(), static_cast<int>(poly->pieces().size()));
  EXPECT_GT(poly->shapeCount(), 1);

  engine::GameObject* ball = engine.CreateObject("Ball");
  ball->transform.localPosition = {20, 3};
  ball->AddComponent<engine::Rigidbody2D>();
  ball->AddComponent<engine::CircleCollider2D>()->SetRadius(0.5f);
  Step(150);
  EXPECT_GT(ball->transform.position().y, -2.0f) << "the ball fell through the stroke";
}

TEST_F(PolygonColliderTest, BadPathFromCodeKeepsTheOldShapeAndWarns) {
  auto* poly = engine.CreateObject("P")->AddComponent<engine::PolygonCollider2D>();
  ASSERT_TRUE(poly->SetPath({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  // Created after the good path is set and before the bad one, so the captured text belongs to the
  // refused call.
  engine::log::Capture captured;
  engine::Status s = poly->SetPath({{0, 0}, {1, 1}, {1, 0}, {0, 1}});
  EXPECT_FALSE(s);
  EXPECT_TRUE(captured.Contains("crosses or touches itself"));
  // Four points alone would not tell the shapes apart, since the bow tie has four as well; the
  // refused Status and the overlap check below complete the picture.
  EXPECT_EQ(poly->GetPath(0).size(), 4u);
  EXPECT_TRUE(poly->OverlapPoint({0.5f, 0.5f}));
}

TEST_F(PolygonColliderTest, SetPathsTakesEveryPathAtOnceOrNone) {
  auto* poly = engine.CreateObject("P")->AddComponent<engine::PolygonCollider2D>();
  std::vector<Path> boxes;
  // Box k covers x from k to k + 1 and y from 0 to 0.2. Each is convex already, so 300 paths give
  // 300 shapes, and (299.5, 0.1) probes the last one.
  for (int k = 0; k < 300; ++k) boxes.push_back({{float(k), 0}, {k + 1.0f, 0}, {k + 1.0f, 0.2f}, {float(k), 0.2f}});
  ASSERT_TRUE(poly->SetPaths(boxes));
  EXPECT_EQ(poly->pathCount(), 300);
  EXPECT_EQ(poly->shapeCount(), 300);
  EXPECT_TRUE(poly->OverlapPoint({299.5f, 0.1f}));
  engine::log::Capture captured;
  // One bad path in the middle, with good ones on both sides, must reject the whole call, and the
  // warning must give its index.
  boxes[150] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
  EXPECT_FALSE(poly->SetPaths(boxes));
  EXPECT_TRUE(captured.Contains("path 150"));
  EXPECT_EQ(poly->shapeCount(), 300) << "the old shape stays";
}

}  // namespace
