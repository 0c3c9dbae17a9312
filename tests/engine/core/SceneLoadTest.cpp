/*
 * Loads scene and prefab files written as text inside the tests and checks what the loader builds
 * from them or how it refuses them. Probe, a component with one field of each kind, is the target:
 * its field table drives the reading, its Validate has the last word on values, and its references
 * must find their objects. Good files are checked field by field, including prefab overrides and
 * instances made from code. Bad files must yield one message naming the culprit and leave the
 * scene empty. The last tests cover separate content folders and loads that fail in the background
 * or by index.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/SceneLoader.h"

using namespace engine;
using engine::testkit::TestWorld;

namespace {

enum class Mode { Slow, Fast };

// A nested record that registers no component; its static Fields function supplies the table used
// for each element of a list. Here gain is required and steps may be left out, as the second entry
// in the big scene does.
struct Tuning {
  float gain = 1;
  std::vector<int> steps;
  static void Fields(FieldTable<Tuning>& t) { t.Field("gain", &Tuning::gain, kRequired).Field("steps", &Tuning::steps); }
};

class Probe : public Component {
 public:
  // The initial values are what a field keeps when the file leaves it out, so they double as the
  // file format's defaults.
  float Speed = 0;
  int Count = 0;
  bool On = false;
  std::string Label;
  Vector2 Offset;
  Color Tint;
  Mode Kind = Mode::Slow;
  Ref<GameObject> Target;
  Ref<Probe> Peer;
  std::vector<Tuning> Tunings;
  Prefab Spawn;
  Status Validate() const override {
    // Runs on values that have already been read with the right type. Zero passes, as the Leaf
    // object needs; -1 fails with this text.
    return Speed < 0 ? Status::Error("Speed must not be negative") : Status::Ok();
  }
};

}  // namespace

template <>
struct engine::EnumNames<Mode> {
  // Maps the names in files to values; the message for a bad name lists them, "Slow, Fast". A
  // specialisation can't be declared inside the unnamed namespace, which is why that is closed
  // around it, and it has to come before the registration that uses it.
  static constexpr std::pair<const char*, Mode> values[] = {{"Slow", Mode::Slow}, {"Fast", Mode::Fast}};
};

namespace {

// Speed alone is required, so the other tests can list just the fields they care about.
ENGINE_REGISTER_COMPONENT(Probe, [](FieldTable<Probe>& t) {
  t.Field("Speed", &Probe::Speed, kRequired)
      .Field("Count", &Probe::Count)
      .Field("On", &Probe::On)
      .Field("Label", &Probe::Label)
      .Field("Offset", &Probe::Offset)
      .Field("Tint", &Probe::Tint)
      .Field("Kind", &Probe::Kind)
      .Field("Target", &Probe::Target)
      .Field("Peer", &Probe::Peer)
      .Field("Tunings", &Probe::Tunings)
      .Field("Spawn", &Probe::Spawn);
});

// Its two references point in opposite directions, root to child by "Lid" and child to root by
// ".", so each instance must resolve both within itself.
const char* kPrefab = R"({"name": "Crate", "components": [{"type": "Probe", "Speed": 2, "Target": "Lid"}],
  "children": [{"name": "Lid", "position": [0, 1], "components": [{"type": "Probe", "Speed": 1, "Peer": "."}]}]})";

TEST(SceneFiles, EveryFieldKindIsReadAndReferencesResolve) {
  TestWorld world({{"s", R"({"objects": [
    {"name": "Root", "layer": "Line", "tag": "Ground", "position": [1, 2], "rotation": 30, "scale": 2,
     "components": [{"type": "Probe", "Speed": 4.5, "Count": 3, "On": true, "Label": "hé", "Offset": [1, -1],
                     "Tint": "#FF800080", "Kind": "Fast", "Target": "Other/Leaf", "Peer": "Other/Leaf",
                     "Tunings": [{"gain": 2, "steps": [1, 2]}, {"gain": 3}], "Spawn": "prefabs/crate.json"}]},
    {"name": "Other", "children": [{"name": "Leaf", "components": [{"type": "Probe", "Speed": 0}]}]},
    {"name": "Box", "prefab": "prefabs/crate.json", "position": [5, 0]},
    {"name": "Heavy", "prefab": "prefabs/crate.json", "components": [{"type": "Probe", "Count": 9, "Target": "Other"}],
     "children": [{"name": "Extra"}]}
  ]})"}});
  // Written after the world exists but before the load: the prefab is read when a scene asks for
  // it.
  world.content.Write("prefabs/crate.json", kPrefab);
  ASSERT_TRUE(world.engine->scenes().LoadSceneNow(0).ok());
  Scene& s = world.engine->activeScene();
  GameObject* root = s.Find("Root");
  ASSERT_NE(root, nullptr);
  // The file gives the layer by name, while the object stores its number.
  EXPECT_EQ(root->layer, 13);
  EXPECT_EQ(root->tag, "Ground");
  // A single number scales x and y and leaves z at 1.
  EXPECT_EQ(root->transform.localScale, (Vector3{2, 2, 1}));
  Probe* p = root->GetComponent<Probe>();
  EXPECT_FLOAT_EQ(p->Speed, 4.5f);
  EXPECT_EQ(p->Count, 3);
  EXPECT_TRUE(p->On);
  EXPECT_EQ(p->Label, "hé");
  EXPECT_EQ(p->Offset, (Vector2{1, -1}));
  // Alpha is the last pair of digits. Reading the colour as alpha first would give 0xFF, so this
  // check tells the two orders apart.
  EXPECT_EQ(p->Tint.A8(), 0x80);
  EXPECT_EQ(p->Kind, Mode::Fast);
  // "Other" comes after "Root" in the file, so references can be resolved only once all objects
  // exist.
  EXPECT_EQ(p->Target.get(), s.Find("Other/Leaf"));
  // A component reference is written as an object path, and the component of the field's type is
  // then looked up on that object.
  EXPECT_EQ(p->Peer.get(), s.Find("Other/Leaf")->GetComponent<Probe>());
  ASSERT_EQ(p->Tunings.size(), 2u);
  EXPECT_EQ(p->Tunings[0].steps, (std::vector<int>{1, 2}));
  EXPECT_TRUE(p->Spawn.valid());

  GameObject* box = s.Find("Box");
  ASSERT_NE(box, nullptr) << "a prefab instance takes the name given in the scene";
  EXPECT_EQ(box->transform.position().x, 5);
  EXPECT_EQ(box->GetComponent<Probe>()->Target.get(), box->Find("Lid")) << "prefab paths are relative to its root";

  GameObject* heavy = s.Find("Heavy");
  ASSERT_NE(heavy, nullptr);
  EXPECT_EQ(heavy->GetComponents<Probe>().size(), 1u) << "a listed component of the prefab's type overrides it";
  // The override is laid over the prefab's component: Count 9 and the new Target come from the
  // scene, Speed 2 stays from the prefab.
  EXPECT_EQ(heavy->GetComponent<Probe>()->Count, 9);
  EXPECT_EQ(heavy->GetComponent<Probe>()->Speed, 2) << "an override need not repeat the required fields";
  EXPECT_EQ(heavy->GetComponent<Probe>()->Target.get(), s.Find("Other")) << "override paths are the scene's";
  EXPECT_NE(heavy->Find("Lid"), nullptr);
  EXPECT_NE(heavy->Find("Extra"), nullptr) << "and children are added";

  // Position and rotation are world values even with a parent. The root sits at (1, 2), turned by
  // 30 and scaled by 2, so the copy's local rotation must become 60 for its world rotation to be
  // 90.
  GameObject* copy = Instantiate(p->Spawn, {3, 4}, 90, root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), root);
  EXPECT_NEAR(copy->transform.position().x, 3, 1e-4);
  EXPECT_NEAR(copy->transform.position().y, 4, 1e-4);
  EXPECT_NEAR(copy->transform.rotation(), 90, 1e-4);
  EXPECT_EQ(copy->Find("Lid")->GetComponent<Probe>()->Peer.get(), copy->GetComponent<Probe>()) << "\".\" is the prefab root";
}

// One faulty scene with the fragments its message must hold. Whole messages are not compared, so
// wording may change as long as the fragments stay.
struct BadFile {
  const char* name;
  const char* text;
  std::vector<const char*> mentions;  // all must appear in the one message
};

class BadScene : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadScene, FailsWithOneMessageNamingFileObjectAndField) {
  const BadFile& c = GetParam();
  TestWorld world({{"bad", c.text}});
  world.content.Write("prefabs/crate.json", kPrefab);
  Status s = world.engine->scenes().LoadSceneNow(0);
  ASSERT_FALSE(s.ok());
  // Goes through every fragment even after a miss and prints the full message with the missing
  // one.
  for (const char* m : c.mentions) EXPECT_NE(s.message().find(m), std::string::npos) << s.message() << "\nmissing: " << m;
  // A failed load must not leave half a scene behind, even when the fault lies deep in the file,
  // after some objects were fine.
  EXPECT_EQ(world.engine->activeScene().rootCount(), 0u);
}

// Most cases carry one fault in an otherwise valid scene, hence the valid Speed in many of them.
// The three numeric cases fail at different stages: 1e999 is too large for a double and is refused
// as JSON; 1e300 fits a double but not a float, whose limit is about 3.4e38; 4294967296 is 2^32,
// above the int limit of 2147483647. List positions in messages count from zero, so
// "Tunings[1].gain" is the second entry.
INSTANTIATE_TEST_SUITE_P(
    SceneFiles, BadScene,
    ::testing::Values(
        BadFile{"not_json", R"({"objects": [ {"name": )", {"scenes/bad.json", "not valid JSON"}},
        BadFile{"unknown_component", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
                {"scenes/bad.json", "\"A/B\"", "\"Nope\"", "unknown component"}},
        BadFile{"missing_required", R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]}]})",
                {"scenes/bad.json", "\"A\"", "\"Probe\"", "\"Speed\"", "required"}},
        BadFile{"wrong_type", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "Speed": "fast"}]}]})",
                {"\"A\"", "\"Speed\"", "expected a number"}},
        BadFile{"wrong_nested_type", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "Speed": 1, "Tunings": [{"gain": 1}, {"gain": true}]}]}]})",
                {"\"Tunings[1].gain\"", "expected a number"}},
        BadFile{"unknown_field", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "Speed": 1, "Sped": 2}]}]})",
                {"\"Sped\"", "unknown field"}},
        BadFile{"dangling_reference", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "Speed": 1, "Target": "Ghost/Arm"}]}]})",
                {"scenes/bad.json", "\"A\"", "\"Target\"", "\"Ghost/Arm\"", "resolves to nothing"}},
        BadFile{"reference_without_component", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "Speed": 1, "Peer": "B"}]}, {"name": "B"}]})",
                {"\"Peer\"", "has no Probe"}},
        BadFile{"bad_enum", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "Speed": 1, "Kind": "Medium"}]}]})",
                {"\"Kind\"", "Medium", "Slow, Fast"}},
        BadFile{"invalid_value", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "Speed": -1}]}]})",
                {"\"A\"", "\"Probe\"", "must not be negative"}},
        BadFile{"bad_layer", R"({"objects": [{"name": "A", "layer": "Lava"}]})", {"\"A\"", "\"layer\"", "Lava"}},
        BadFile{"missing_prefab", R"({"objects": [{"name": "A", "prefab": "prefabs/none.json"}]})",
                {"\"A\"", "prefabs/none.json"}},
        BadFile{"escaping_path", R"({"objects": [{"name": "A", "prefab": "../secret.json"}]})", {"leaves the content folder"}},
        BadFile{"number_out_of_range", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "Speed": 1e999}]}]})",
                {"scenes/bad.json", "not valid JSON"}},
        BadFile{"number_beyond_float", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "Speed": 1e300}]}]})",
                {"\"Speed\"", "within range"}},
        BadFile{"int_beyond_int32", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "Speed": 1, "Count": 4294967296}]}]})",
                {"\"Count\"", "within range"}},
        BadFile{"bad_vector", R"({"objects": [{"name": "A", "position": [1]}]})", {"\"A\"", "\"position\""}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each engine reads its own content folder: neither a prefab an engine before it read nor the folder
// that engine was given carries over.
TEST(SceneFiles, EachEngineReadsItsOwnContentFolder) {
  std::string lastFolder;
  for (std::string name : {"First", "Second"}) {
    TestWorld world{{"empty", R"({"objects": []})"}};
    // The pieces join to {"name": "First"} and then {"name": "Second"} under the same relative
    // path, so a prefab remembered from the first pass would show up as the wrong name in the
    // second.
    world.content.Write("prefabs/thing.json", R"({"name": ")" + name + "\"}");
    auto prefab = Prefab::Load("prefabs/thing.json");
    ASSERT_TRUE(prefab.ok()) << prefab.error();
    GameObject* made = Instantiate(prefab.value());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, name);
    // Kept past the end of the loop, where the world is destroyed, to compare with the folder of
    // the plain engine.
    lastFolder = world.content.path();
  }
  Engine plain;
  EXPECT_NE(files::ContentDir(), lastFolder);
  EXPECT_TRUE(files::ReadFile(files::ContentPath("build.json").value()).ok()) << "the default folder";
}

TEST(SceneFiles, AFailedBackgroundLoadSaysSoEvenWhileHeldBack) {
  TestWorld world({{"one", R"({"objects": [{"name": "Keep"}]})"}, {"broken", R"({"objects": [{"name": 5}]})"}});
  ASSERT_TRUE(world.engine->scenes().LoadSceneNow(0).ok());
  log::Capture capture;
  auto broken = world.engine->scenes().LoadSceneAsync(1);
  // Holding back activation would normally keep a load waiting, but a failed one has nothing to
  // activate and must finish anyway.
  broken->allowSceneActivation = false;
  // There are two scenes, so index 9 does not exist; the caller still gets an operation to
  // inspect, with the reason in its error, not a null result.
  auto missing = world.engine->scenes().LoadSceneAsync(9);
  world.Frames(10);
  EXPECT_TRUE(broken->isDone);
  EXPECT_NE(broken->error.find("broken.json"), std::string::npos) << broken->error;
  EXPECT_TRUE(missing->isDone);
  EXPECT_NE(missing->error.find("build index 9"), std::string::npos) << missing->error;
  EXPECT_NE(world.engine->activeScene().Find("Keep"), nullptr);
  // Queued after both failures; if either still occupied the queue, ten frames would not complete
  // this one.
  auto next = world.engine->scenes().LoadSceneAsync(0);
  world.Frames(10);
  EXPECT_TRUE(next->isDone && next->error.empty()) << "a failed load does not block the ones after it";
}

TEST(SceneFiles, LoadingAnUnknownBuildIndexWarnsAndKeepsTheScene) {
  TestWorld world({{"one", R"({"objects": [{"name": "Keep"}]})"}});
  ASSERT_TRUE(world.engine->scenes().LoadSceneNow(0).ok());
  log::Capture capture;
  // This call gives the caller no result to check, so the log is the one place where the bad index
  // shows.
  world.engine->scenes().LoadScene(7);
  world.Frames(1);
  EXPECT_TRUE(capture.Contains("build index 7"));
  EXPECT_NE(world.engine->activeScene().Find("Keep"), nullptr);
}

}  // namespace
