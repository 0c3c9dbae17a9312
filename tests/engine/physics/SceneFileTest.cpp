// Physics components written in scene files: a working scene, and the values a file must not get.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/SceneManager.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace {

using namespace engine;

// Each test gets its own project directory, with a build list that names one scene. Load writes
// that scene from the test's JSON and loads it through the scene manager, so the text takes the
// same path as a scene file on disk.
class SceneFiles : public ::testing::Test {
 protected:
  // dir_ must stay declared before engine_: members are initialised in order of declaration, and
  // the engine's options read dir_.
  SceneFiles() : dir_(MakeDir()), engine_(EngineOptions{true, dir_.string(), ""}) {
    engine_.AddModule(std::make_unique<PhysicsModule>());
    Write("build.json", R"({"scenes": ["scenes/test.json"]})");
    // An EXPECT, because gtest's fatal assertions cannot be used in a constructor.
    EXPECT_TRUE(engine_.scenes().LoadBuildList());
  }
  ~SceneFiles() override { std::filesystem::remove_all(dir_); }

  // Static because it runs while the first member is still being initialised. The test name keeps
  // the directories of different tests apart.
  static std::filesystem::path MakeDir() {
    auto d = std::filesystem::temp_directory_path() /
             ("pellavia-physics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Creates each missing level. Parameterised test names contain a slash, so the path can be one
    // level deeper than it looks.
    std::filesystem::create_directories(d / "scenes");
    return d;
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // anything reads it.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
  // Takes the contents of the "objects" array, without the brackets, so several objects can be
  // passed separated by commas. Index 0 is the single scene in build.json.
  Status Load(const std::string& objects) {
    Write("scenes/test.json", R"({"objects": [)" + objects + "]}");
    return engine_.scenes().LoadSceneNow(0);
  }

  std::filesystem::path dir_;
  Engine engine_;
};

// A torso that may move only vertically and a head hinged to it fall onto a flat stroke whose top
// is at y = 0.2.
TEST_F(SceneFiles, ARagdollPairOnAStrokeLoadsAndSimulates) {
  Status s = Load(R"(
    {"name": "Line1/3", "layer": "Line", "components": [
      {"type": "PolygonCollider2D", "points": [[-5, -0.2], [5, -0.2], [5, 0.2], [-5, 0.2]], "friction": 0.6}]},
    {"name": "Player", "children": [
      {"name": "pTORSO", "position": [0, 4], "layer": "Player", "tag": "Player", "components": [
        {"type": "Rigidbody2D", "mass": 2, "gravityScale": 4, "constraints": ["FreezePositionX", "FreezeRotation"]},
        {"type": "BoxCollider2D", "size": [0.6, 1.5]}]},
      {"name": "pHead", "position": [0, 5.2], "layer": "Player", "components": [
        {"type": "Rigidbody2D", "bodyType": "Dynamic", "collisionDetection": "Continuous"},
        {"type": "CircleCollider2D", "radius": 0.4, "bounciness": 0.1},
        {"type": "HingeJoint2D", "connectedBody": "Player/pTORSO", "anchor": [0, -0.4],
         "useLimits": true, "lowerAngle": -20, "upperAngle": 20}]}]}
  )");
  ASSERT_TRUE(s) << s.message();
  GameObject* torso = engine_.activeScene().Find("Player/pTORSO");
  GameObject* head = engine_.activeScene().Find("Player/pHead");
  ASSERT_TRUE(torso && head);
  auto* rb = torso->GetComponent<Rigidbody2D>();
  EXPECT_FLOAT_EQ(rb->mass(), 2);
  EXPECT_EQ(rb->constraints(), RigidbodyConstraints2D::FreezePositionX | RigidbodyConstraints2D::FreezeRotation);
  auto* hinge = head->GetComponent<HingeJoint2D>();
  // The file gives only the head's anchor, so the other one must be derived: the head at 5.2 with
  // anchor -0.4 puts the joint at 4.8, which is 0.8 above the torso at 4.
  EXPECT_NEAR(hinge->connectedAnchor.y, 0.8f, 1e-5f) << "configured when the scene woke";
  for (int i = 0; i < 120; ++i) engine_.RunFrame(1.0 / 60);
  EXPECT_NEAR(torso->transform.position().x, 0, 1e-3f);
  // The stroke's top at 0.2 plus half the torso's height of 1.5 gives 0.95.
  EXPECT_NEAR(torso->transform.position().y, 0.2f + 0.75f, 0.1f) << "rests on the stroke";
  // After two simulated seconds the two anchors must still meet, so the hinge has held through the
  // landing.
  EXPECT_LT(Vector2::Distance(hinge->WorldAnchorA(), hinge->WorldAnchorB()), 0.05f);
}

// components is the JSON placed inside the list of the object "Thing"; message is a part of the
// error it must cause.
struct BadScene {
  const char* name;
  const char* components;
  const char* message;
};

// SceneFiles is already a gtest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class SceneFileErrors : public SceneFiles, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneFileErrors, AreRefusedWithAClearMessage) {
  log::Capture quiet;
  // "Other" carries a Rigidbody2D so that a joint case can connect to a real body and fail only
  // for the value under test.
  Status s = Load(std::string(R"({"name": "Other", "components": [{"type": "Rigidbody2D"}]},
                              {"name": "Thing", "components": [)") + GetParam().components + "]}");
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find(GetParam().message), std::string::npos) << s.message();
  EXPECT_NE(s.message().find("Thing"), std::string::npos) << "names the object: " << s.message();
}

// PolygonWeldedPoints lists four points, enough to pass the plain count, but they merge into two.
// Path numbers in messages start at 0, so the second path is "path 1". 1e300 is beyond the float
// maximum of about 3.4e38; InfiniteMass is negative as well, and the message must still be about
// finiteness. "sise" is misspelt on purpose: an unknown field must be an error and not be skipped.
// In WheelNoSpring the connected body exists, so the frequency is the one thing wrong.
INSTANTIATE_TEST_SUITE_P(
    Physics, SceneFileErrors,
    ::testing::Values(
        BadScene{"PolygonTwoPoints", R"({"type": "PolygonCollider2D", "points": [[0, 0], [1, 0]]})", "fewer than 3 points"},
        BadScene{"PolygonWeldedPoints", R"({"type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [1, 0.001], [0, 0.0001]]})",
                 "at least 3 distinct points"},
        BadScene{"PolygonSelfIntersecting", R"({"type": "PolygonCollider2D", "points": [[0, 0], [1, 1], [1, 0], [0, 1]]})",
                 "crosses or touches itself"},
        BadScene{"PolygonNoPoints", R"({"type": "PolygonCollider2D"})", "needs a path"},
        BadScene{"PolygonSecondPathBad", R"({"type": "PolygonCollider2D", "paths": [[[0, 0], [1, 0], [1, 1]], [[0, 0], [2, 2], [2, 0], [0, 2]]]})",
                 "path 1: the path crosses"},
        // Finite in the file, infinite as a float.
        BadScene{"InfiniteCoordinate", R"({"type": "PolygonCollider2D", "points": [[0, 0], [1e300, 0], [1, 1]]})", "finite"},
        BadScene{"InfiniteSize", R"({"type": "BoxCollider2D", "size": [1e300, 1]})", "field \"size\": expected a list of 2 finite numbers"},
        BadScene{"InfiniteMass", R"({"type": "Rigidbody2D", "mass": -1e300})", "finite"},
        BadScene{"InfiniteAnchor", R"({"type": "HingeJoint2D", "anchor": [0, 1e300]})", "field \"anchor\": expected a list of 2 finite numbers"},
        BadScene{"BoxZeroSize", R"({"type": "BoxCollider2D", "size": [0, 1]})", "size must be at least"},
        BadScene{"BoxNegativeSize", R"({"type": "BoxCollider2D", "size": [1, -2]})", "size must be at least"},
        BadScene{"CircleNegativeRadius", R"({"type": "CircleCollider2D", "radius": -1})", "radius must be at least"},
        BadScene{"NegativeDensity", R"({"type": "CircleCollider2D", "density": -3})", "density must not be negative"},
        BadScene{"ZeroMass", R"({"type": "Rigidbody2D", "mass": 0})", "mass must be greater than 0"},
        BadScene{"NegativeDrag", R"({"type": "Rigidbody2D", "drag": -1})", "drag must not be negative"},
        BadScene{"UnknownBodyType", R"({"type": "Rigidbody2D", "bodyType": "Floating"})", "unknown value \"Floating\""},
        BadScene{"UnknownConstraint", R"({"type": "Rigidbody2D", "constraints": ["FreezeZ"]})", "unknown constraint \"FreezeZ\""},
        BadScene{"UnknownField", R"({"type": "BoxCollider2D", "sise": [1, 1]})", "unknown field"},
        BadScene{"HingeLimitsReversed", R"({"type": "HingeJoint2D", "useLimits": true, "lowerAngle": 30, "upperAngle": -30})",
                 "lowerAngle must not be above upperAngle"},
        BadScene{"WheelNoSpring", R"({"type": "WheelJoint2D", "connectedBody": "Other", "frequency": 0})", "frequency must be greater than 0"},
        BadScene{"JointToNothing", R"({"type": "HingeJoint2D", "connectedBody": "Nobody"})", "resolves to nothing"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
