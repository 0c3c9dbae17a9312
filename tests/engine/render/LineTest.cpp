/*
 * Measures the triangle meshes that BuildLineMesh makes from points and a LineStyle, then checks
 * that LineRenderer keeps such a mesh in step with its own points and style. The geometry tests
 * need no engine: they fill a LineMesh directly and judge it by triangle counts and by how far its
 * vertices reach in a direction, so they seldom depend on vertex order. The last test adds a
 * LineRenderer through TestEngine and reads mesh() after each change.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RenderTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/render/LineGeometry.h"
#include "engine/render/LineRenderer.h"

using namespace engine;
using engine::testing::TestEngine;

namespace {

int Triangles(const LineMesh& m) { return int(m.indices.size()) / 3; }

// Projects each vertex onto direction and keeps the largest value. The result is a distance only
// when direction has unit length. An empty mesh gives -1e9, so a nearness check on it fails
// instead of passing by accident.
float FarthestAlong(const LineMesh& m, Vector2 origin, Vector2 direction) {
  float best = -1e9f;
  for (Vector2 p : m.positions) best = std::max(best, Vector2::Dot(p - origin, direction));
  return best;
}

void ExpectColorNear(Color a, Color b) {
  EXPECT_NEAR(a.r, b.r, 1e-4f);
  EXPECT_NEAR(a.g, b.g, 1e-4f);
  EXPECT_NEAR(a.b, b.b, 1e-4f);
  EXPECT_NEAR(a.a, b.a, 1e-4f);
}

TEST(LineGeometry, CapsReachHalfAWidthPastTheEnds) {
  LineStyle style;
  style.startWidth = style.endWidth = 0.5f;
  LineMesh flat, round;
  BuildLineMesh({{0, 0}, {2, 0}}, style, flat);
  EXPECT_EQ(Triangles(flat), 2);
  EXPECT_NEAR(FarthestAlong(flat, {2, 0}, {1, 0}), 0, 1e-5f);
  EXPECT_NEAR(FarthestAlong(flat, {0, 0}, {0, 1}), 0.25f, 1e-5f);

  style.capVertices = 3;
  BuildLineMesh({{0, 0}, {2, 0}}, style, round);
  // The body is two triangles. Three cap vertices split each half disc into four wedges, so the
  // two ends add eight and the total is 10.
  EXPECT_EQ(Triangles(round), 2 + 2 * 4);
  EXPECT_NEAR(FarthestAlong(round, {2, 0}, {1, 0}), 0.25f, 1e-5f);
  EXPECT_NEAR(FarthestAlong(round, {0, 0}, {-1, 0}), 0.25f, 1e-5f);
  // Every cap vertex stays on the half disc: nothing reaches farther than half the width.
  for (Vector2 p : round.positions)
    EXPECT_LE(std::min(Vector2::Distance(p, {0, 0}), Vector2::Distance(p, {2, 0})), 0.25f + 1e-5f);
}

struct JointCase {
  const char* name;
  std::vector<Vector2> points;
  int cornerVertices;
  // Triangles expected beyond the two per segment: one for a bevel, cornerVertices + 1 for a
  // rounded turn, none where the line runs straight on.
  int jointTriangles;
  Vector2 corner, outward;  // the joint, and the direction its fan must fill
};

class LineJoints : public ::testing::TestWithParam<JointCase> {};

TEST_P(LineJoints, FillTheOuterSideOfTheTurn) {
  const JointCase& jc = GetParam();
  LineStyle style;
  style.startWidth = style.endWidth = 0.4f;
  style.cornerVertices = jc.cornerVertices;
  LineMesh m;
  BuildLineMesh(jc.points, style, m);
  const int segments = int(jc.points.size()) - 1;
  EXPECT_EQ(Triangles(m), 2 * segments + jc.jointTriangles);
  // The joint closes the gap: some vertex reaches half a width out on the outer side.
  float reach = FarthestAlong(m, jc.corner, jc.outward.Normalized());
  // A bevel is a straight cut between the two outer corners, (1, -0.2) and (1.2, 0) for the left
  // turn. Both project to 0.2 * sqrt(0.5), about 0.141, on the diagonal, while a rounded fan
  // reaches the full 0.2.
  float expected = jc.cornerVertices > 0 ? 0.2f : 0.2f * std::sqrt(0.5f);
  EXPECT_NEAR(reach, expected, 0.2f * 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, LineJoints,
    ::testing::Values(JointCase{"LeftTurnBevel", {{0, 0}, {1, 0}, {1, 1}}, 0, 1, {1, 0}, {1, -1}},
                      JointCase{"LeftTurnRound", {{0, 0}, {1, 0}, {1, 1}}, 3, 4, {1, 0}, {1, -1}},
                      JointCase{"RightTurnRound", {{0, 0}, {1, 0}, {1, -1}}, 3, 4, {1, 0}, {1, 1}},
                      JointCase{"Straight", {{0, 0}, {1, 0}, {2, 0}}, 3, 0, {1, 0}, {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The second segment runs back over the first, a half turn with no single outer side. Without a
// fan the mesh would stop at x = 1; with one it reaches half the width, 0.2, beyond.
TEST(LineGeometry, TurningBackRoundsTheFarEnd) {
  LineStyle style;
  style.startWidth = style.endWidth = 0.4f;
  style.cornerVertices = 5;
  LineMesh m;
  BuildLineMesh({{0, 0}, {1, 0}, {0, 0}}, style, m);
  EXPECT_NEAR(FarthestAlong(m, {1, 0}, {1, 0}), 0.2f, 1e-4f);
}

TEST(LineGeometry, ColourAndWidthRunByLengthFromStartToEnd) {
  LineStyle style;
  style.startWidth = 0.2f;
  style.endWidth = 1.0f;
  style.startColor = {1, 0, 0, 1};
  style.endColor = {0, 0, 1, 0.5f};
  LineMesh m;
  BuildLineMesh({{0, 0}, {1, 0}, {4, 0}}, style, m);  // the middle point is a quarter of the way
  ExpectColorNear(m.colors.front(), style.startColor);
  ExpectColorNear(m.colors.back(), style.endColor);
  // The loop checks only vertices at x = 1, so this flag makes the test fail if the mesh has none
  // there.
  bool sawQuarter = false;
  for (size_t i = 0; i < m.positions.size(); ++i) {
    if (std::fabs(m.positions[i].x - 1) > 1e-5f) continue;
    sawQuarter = true;
    ExpectColorNear(m.colors[i], Color::Lerp(style.startColor, style.endColor, 0.25f));
    // At a quarter of the length the width is 0.2 + 0.25 * 0.8 = 0.4, so the edges lie 0.2 from
    // the centre line.
    EXPECT_NEAR(std::fabs(m.positions[i].y), 0.5f * 0.4f, 1e-5f);
  }
  EXPECT_TRUE(sawQuarter);
  EXPECT_NEAR(FarthestAlong(m, {4, 0}, {0, 1}), 0.5f, 1e-5f);
}

TEST(LineGeometry, RepeatedPointsCountOnceAndOnePointDrawsNothing) {
  LineStyle style;
  style.capVertices = 2;
  LineMesh once, repeated, single;
  BuildLineMesh({{0, 0}, {1, 1}, {2, 0}}, style, once);
  BuildLineMesh({{0, 0}, {0, 0}, {1, 1}, {1, 1}, {1, 1}, {2, 0}}, style, repeated);
  EXPECT_EQ(once.positions, repeated.positions);
  EXPECT_EQ(once.indices, repeated.indices);
  // Both points are the same, which leaves a single point and no direction to give the line a
  // width across.
  BuildLineMesh({{3, 3}, {3, 3}}, style, single);
  EXPECT_TRUE(single.positions.empty());
  EXPECT_TRUE(single.indices.empty());
}

TEST(LineRenderer, PositionsApiAndRebuildOnChange) {
  TestEngine t;
  auto* line = t.Add<LineRenderer>("Stroke");
  EXPECT_EQ(line->positionCount(), 0);
  EXPECT_TRUE(line->mesh().positions.empty());
  // The drawing feature's way: grow by one, set the last point.
  for (int i = 0; i < 3; ++i) {
    line->SetPositionCount(line->positionCount() + 1);
    line->SetPosition(line->positionCount() - 1, {float(i), float(i % 2), 0});
  }
  EXPECT_EQ(line->positionCount(), 3);
  EXPECT_EQ(line->GetPosition(2), Vector3(2, 0, 0));
  size_t vertices = line->mesh().positions.size();
  EXPECT_GT(vertices, 0u);

  line->SetPositionCount(5);  // grows with copies of the last point
  EXPECT_EQ(line->GetPosition(4), Vector3(2, 0, 0));
  // The two added copies make segments of zero length, so the vertex count must not grow.
  EXPECT_EQ(line->mesh().positions.size(), vertices);

  line->numCapVertices = 3;  // a style change rebuilds too
  EXPECT_GT(line->mesh().positions.size(), vertices);

  line->SetWidth(2);
  // The first segment leaves the origin towards (1, 1), so its cap points the opposite way and
  // reaches half of the width 2.
  EXPECT_NEAR(FarthestAlong(line->mesh(), {0, 0}, Vector2(-1, -1).Normalized()), 1.0f, 1e-4f);

  line->SetPositionCount(1);
  EXPECT_TRUE(line->mesh().positions.empty());
}

}  // namespace
