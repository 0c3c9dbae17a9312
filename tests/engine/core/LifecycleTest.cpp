/*
 * Drives a small test world frame by frame and checks the engine's lifecycle rules: wake, start
 * and destroy order, delayed destruction, fixed steps, the clock, background scene loads,
 * transforms and lookups. Recorder components append their calls to one shared event list, and
 * tests compare slices of that list with the expected order. Requests such as Destroy or LoadScene
 * take effect when the world runs frames, so a test makes the request, calls Frames and then
 * looks. The list outlives single tests, so the fixture empties it before each one, and tests
 * clear it again between phases.
 */
#include <gtest/gtest.h>

#include <set>

#include "TestWorld.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

using namespace engine;
using engine::testkit::TestWorld;

namespace {

std::vector<std::string>& Events() {
  // A function-local static is built on first use, so components can log without depending on the
  // initialisation order of globals.
  static std::vector<std::string> events;
  return events;
}

// Writes every lifecycle call to the shared event list as "<Id>.<Call>".
class Recorder : public Component {
 public:
  std::string Id;
  // Counters rather than events, because the number of calls grows with the frames run; updates
  // also tells Update whether it has logged yet.
  int updates = 0, fixedUpdates = 0;
  void Note(const char* what) { Events().push_back(Id + "." + what); }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    // Logs the first call alone, so running more frames does not flood the list: after ten frames
    // there is still one "a.Update". A later phase therefore sees no Update from a recorder that
    // has already run.
    if (updates++ == 0) Note("Update");
  }
  void FixedUpdate() override { ++fixedUpdates; }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
};
// Id is required in scene files, so a scene cannot hold a recorder whose events have no owner.
// Recorders added from code bypass this table, and the tests that do so read counters or refs
// instead of events.
ENGINE_REGISTER_COMPONENT(Recorder, [](FieldTable<Recorder>& t) { t.Field("Id", &Recorder::Id, kRequired); });

// Listens for scene loads across scene changes.
class LoadListener : public Component {
 public:
  void Awake() override {
    // The callback captures nothing and writes to the shared list, which puts "loaded:" entries in
    // the same sequence as the Awake and OnEnable calls and makes their relative order testable.
    Engine::Get().scenes().AddSceneLoaded(this, [](Scene& s) { Events().push_back("loaded:" + s.name()); });
  }
};

// Covers the three cases the load order depends on: a parent with a child, an inactive child that
// must stay silent, and a second root that comes after the first one's whole subtree.
const char* kSceneA = R"({"objects": [
  {"name": "A", "components": [{"type": "Recorder", "Id": "a"}],
   "children": [{"name": "A1", "components": [{"type": "Recorder", "Id": "a1"}]},
                {"name": "Off", "active": false, "components": [{"type": "Recorder", "Id": "off"}]}]},
  {"name": "B", "components": [{"type": "Recorder", "Id": "b"}]}
]})";
const char* kSceneB = R"({"objects": [{"name": "C", "components": [{"type": "Recorder", "Id": "c"}]}]})";

struct LifecycleFixture : ::testing::Test {
  void SetUp() override { Events().clear(); }
  // The position in this list is the build index: 0 loads "a" and 1 loads "b". The world must be
  // declared before the engine reference below, which is bound from it during construction.
  TestWorld world{{"a", kSceneA}, {"b", kSceneB}};
  Engine& engine = *world.engine;
};

TEST_F(LifecycleFixture, SceneLoadWakesAllThenNotifiesThenStartsBeforeFirstUpdate) {
  GameObject* hub = engine.CreateObject("Hub");
  hub->AddComponent<LoadListener>();
  // Moves the hub out of reach of scene changes, so its listener hears both loads; it is later
  // looked up in the persistent scene.
  engine.DontDestroyOnLoad(hub);
  Events().clear();

  ASSERT_TRUE(engine.scenes().LoadSceneNow(0).ok());
  EXPECT_EQ(Events(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "a1.Awake", "a1.OnEnable", "b.Awake",
                                                "b.OnEnable", "loaded:a"}));
  Events().clear();
  world.Frames(1);
  // All Starts come before the first Update, not Start and Update object by object.
  EXPECT_EQ(Events(), (std::vector<std::string>{"a.Start", "a1.Start", "b.Start", "a.Update", "a1.Update", "b.Update"}));

  // A synchronous change happens at the end of the frame: old scene destroyed, new one woken, notified.
  Events().clear();
  // Only requests the change; the swap is carried out inside the frame run next.
  engine.scenes().LoadScene(1);
  world.Frames(1);
  const auto& ev = Events();
  // Three woken recorders give OnDisable and OnDestroy, 3 x 2 = 6, and the new scene adds Awake,
  // OnEnable and the notice, 6 + 3 = 9. There is no "c.Start", since "c" wakes after the frame's
  // updates.
  ASSERT_EQ(ev.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(ev.end() - 3, ev.end()),
            (std::vector<std::string>{"c.Awake", "c.OnEnable", "loaded:b"}));
  // Compared as a set, so the order between separate roots is left open; the one order that
  // matters is checked by position below.
  std::set<std::string> destroyed(ev.begin(), ev.end() - 3);
  EXPECT_EQ(destroyed, (std::set<std::string>{"a.OnDisable", "a.OnDestroy", "a1.OnDisable", "a1.OnDestroy",
                                              "b.OnDisable", "b.OnDestroy"}))
      << "the never-woken \"off\" gets no calls";
  auto at = [&](const char* e) { return std::find(ev.begin(), ev.end(), e) - ev.begin(); };
  EXPECT_LT(at("a1.OnDestroy"), at("a.OnDestroy")) << "children go before their parent";
  EXPECT_EQ(engine.activeScene().name(), "b");
  EXPECT_NE(engine.persistentScene().Find("Hub"), nullptr) << "the surviving object stays";
}

TEST_F(LifecycleFixture, InactiveObjectWakesOnFirstActivation) {
  ASSERT_TRUE(engine.scenes().LoadSceneNow(0).ok());
  world.Frames(1);
  Events().clear();
  // The path lookup reaches inactive objects too, which is how a sleeping object can be switched
  // on at all.
  GameObject* off = engine.activeScene().Find("A/Off");
  ASSERT_NE(off, nullptr);
  off->SetActive(true);
  world.Frames(1);
  EXPECT_EQ(Events(), (std::vector<std::string>{"off.Awake", "off.OnEnable", "off.Start", "off.Update"}));
  Events().clear();
  // No frame runs between these calls and the check, so both callbacks must fire inside SetEnabled
  // itself.
  off->GetComponent<Recorder>()->SetEnabled(false);
  off->GetComponent<Recorder>()->SetEnabled(true);
  EXPECT_EQ(Events(), (std::vector<std::string>{"off.OnDisable", "off.OnEnable"})) << "no second Awake or Start";
}

TEST_F(LifecycleFixture, DestructionIsDeferredToTheEndOfTheFrameAndRefsEmpty) {
  GameObject* go = engine.CreateObject("Doomed");
  GameObject* child = engine.CreateObject("Child", go);
  // Refs watch the object without keeping it alive. After the frame the raw pointers dangle, so
  // the checks there go through the refs alone.
  Ref<GameObject> ref = go;
  Ref<GameObject> childRef = child;
  Ref<Recorder> rec = child->AddComponent<Recorder>();
  // Destroying the parent takes the child and its component along, though neither is named here.
  engine.Destroy(go);
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  world.Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(rec);
  EXPECT_EQ(rec.get(), nullptr);
  EXPECT_TRUE(rec == nullptr);
}

TEST_F(LifecycleFixture, DestroyAfterDelayUsesGameTime) {
  Ref<GameObject> go = engine.CreateObject("Later");
  engine.Destroy(go.get(), 0.5f);
  // At 1/60 s a frame, 0.5 s is 30 frames. Checking at 29 (0.483 s) and 31 (0.517 s) avoids the
  // exact boundary, where float rounding could decide either way.
  world.Frames(29);
  EXPECT_TRUE(go);
  world.Frames(2);
  EXPECT_FALSE(go);

  Ref<GameObject> paused = engine.CreateObject("Paused");
  engine.Destroy(paused.get(), 0.1f);
  Time::SetTimeScale(0);
  world.Frames(60);
  EXPECT_TRUE(paused) << "a paused game does not advance game-time delays";
  Time::SetTimeScale(1);
  // The delay needs 6 unpaused frames (0.1 s); 10 leave room.
  world.Frames(10);
  EXPECT_FALSE(paused);
}

TEST_F(LifecycleFixture, DestroyingAComponentLeavesTheObject) {
  GameObject* go = engine.CreateObject("Holder");
  Ref<Recorder> rec = go->AddComponent<Recorder>();
  engine.Destroy(rec.get());
  world.Frames(1);
  EXPECT_FALSE(rec);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_TRUE(go->components().empty());
}

TEST_F(LifecycleFixture, FixedStepsFollowScaledTime) {
  auto* rec = engine.CreateObject("Fixed")->AddComponent<Recorder>();
  world.Frames(60);  // one second at 1/60: 50 steps of 0.02, give or take the first frame's Start
  EXPECT_NEAR(rec->fixedUpdates, 50, 1);
  int before = rec->fixedUpdates;
  Time::SetTimeScale(0);
  world.Frames(30);
  EXPECT_EQ(rec->fixedUpdates, before);
  Time::SetTimeScale(0.5f);
  // 60 frames at half speed give 0.5 s of game time, and 0.5 / 0.02 = 25 steps. The tolerance of
  // one covers the remainder carried between frames.
  world.Frames(60);
  EXPECT_NEAR(rec->fixedUpdates - before, 25, 1);
}

TEST_F(LifecycleFixture, SceneChangeResetsTimeScale) {
  ASSERT_TRUE(engine.scenes().LoadSceneNow(0).ok());
  // The change must also go through while the game is paused, and the new scene must not inherit
  // the pause.
  Time::SetTimeScale(0);
  engine.scenes().LoadScene(1);
  world.Frames(1);
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

// Each engine keeps its own clock: what one ran is gone once it is destroyed, and the next starts
// from its first frame.
TEST(EngineClock, EndsWithItsEngine) {
  {
    Engine first;
    Time::SetTimeScale(0.5f);
    for (int i = 0; i < 3; ++i) first.RunFrame(0.1);
    ASSERT_EQ(Time::frameCount(), 3);
    // Three frames of 0.1 s at half speed: 3 x 0.1 x 0.5 = 0.15.
    ASSERT_FLOAT_EQ(Time::time(), 0.15f);
  }
  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_EQ(Time::time(), 0.0f);
  EXPECT_EQ(Time::unscaledTime(), 0.0f);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  {
    log::Capture captured;
    // With no engine alive the call is just logged; the scale of 1 on the second engine shows that
    // the 0 was not kept for it.
    Time::SetTimeScale(0);
    EXPECT_TRUE(captured.Contains("no engine")) << captured.text;
  }
  Engine second;
  EXPECT_EQ(Time::timeScale(), 1.0f);
  second.RunFrame(0.1);
  EXPECT_EQ(Time::frameCount(), 1);
  EXPECT_FLOAT_EQ(Time::time(), 0.1f);
}

TEST_F(LifecycleFixture, BackgroundLoadHoldsActivationAndReportsProgress) {
  ASSERT_TRUE(engine.scenes().LoadSceneNow(0).ok());
  auto op = engine.scenes().LoadSceneAsync(1);
  op->allowSceneActivation = false;
  float last = 0;
  // Twenty frames are ample for this tiny scene to finish loading, so the progress settles at 0.9,
  // the ceiling while activation is held back.
  for (int i = 0; i < 20; ++i) {
    world.Frames(1);
    EXPECT_GE(op->progress, last);
    last = op->progress;
  }
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(engine.activeScene().name(), "a") << "held back";
  op->allowSceneActivation = true;
  world.Frames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_EQ(engine.activeScene().name(), "b");
}

TEST_F(LifecycleFixture, HigherPriorityLoadIsWorkedOnFirst) {
  auto low = engine.scenes().LoadSceneAsync(0);
  auto high = engine.scenes().LoadSceneAsync(1);
  low->allowSceneActivation = high->allowSceneActivation = false;
  // Set after both loads are queued and before a frame runs, so priority, not queue order, must
  // pick the first one worked on.
  high->priority = 5;
  world.Frames(1);
  EXPECT_GT(high->progress, 0.0f);
  EXPECT_EQ(low->progress, 0.0f);
}

TEST_F(LifecycleFixture, TransformsConvertBetweenWorldAndLocal) {
  GameObject* parent = engine.CreateObject("P");
  parent->transform.localPosition = {10, 5};
  parent->transform.localRotation = 90;
  parent->transform.localScale = {2, 2, 1};
  GameObject* child = engine.CreateObject("C", parent);
  child->transform.localPosition = {1, 0};
  // Scale, then rotate, then move: (1, 0) x 2 = (2, 0), turned by 90 degrees it is (0, 2), plus
  // (10, 5) gives (10, 7).
  Vector3 w = child->transform.position();
  EXPECT_NEAR(w.x, 10, 1e-5);
  EXPECT_NEAR(w.y, 7, 1e-5);
  EXPECT_NEAR(child->transform.rotation(), 90, 1e-5);
  // The inverse path: (12, 5) - (10, 5) = (2, 0), turned back by 90 degrees it is (0, -2), and
  // divided by 2 it is (0, -1).
  child->transform.SetPosition({12, 5});
  EXPECT_NEAR(child->transform.localPosition.x, 0, 1e-5);
  EXPECT_NEAR(child->transform.localPosition.y, -1, 1e-5);
  Vector2 back = child->transform.InverseTransformPoint(child->transform.TransformPoint({0.3f, -0.7f}));
  EXPECT_NEAR(back.x, 0.3f, 1e-5);
  EXPECT_NEAR(back.y, -0.7f, 1e-5);
  // Reparenting keeps the world pose.
  child->SetParent(nullptr);
  EXPECT_NEAR(child->transform.position().x, 12, 1e-5);
  EXPECT_NEAR(child->transform.rotation(), 90, 1e-5);
}

TEST_F(LifecycleFixture, LookupsByPathNameAndTag) {
  ASSERT_TRUE(engine.scenes().LoadSceneNow(0).ok());
  Scene& s = engine.activeScene();
  ASSERT_NE(s.Find("A/A1"), nullptr);
  EXPECT_EQ(s.Find("A/A1")->Path(), "A/A1");
  EXPECT_EQ(s.Find("A")->Find("A1"), s.Find("A/A1"));
  EXPECT_EQ(s.Find("A/Missing"), nullptr);
  // The tag is a plain field, so the searches below must see a change made after loading.
  s.Find("B")->tag = "GameManager";
  EXPECT_EQ(engine.FindWithTag("GameManager"), s.Find("B"));
  EXPECT_EQ(engine.Find("A1"), s.Find("A/A1")) << "by name anywhere";
  EXPECT_EQ(engine.Find("A/A1"), s.Find("A/A1")) << "or by path";
  EXPECT_EQ(engine.FindGameObjectsWithTag("GameManager").size(), 1u);
}

}  // namespace
