// Physics cost of a level-sized scene per fixed step: through the engine (components, pose
// exchange, contact callbacks) against bare Box2D stepping the same bodies, built the same way.
//
// Scene: static ground, 30 strokes of 100 points as polygon colliders, a cart with two wheels on
// wheel joints, a 12-part ragdoll on hinge joints. An episode is 600 fixed steps (12 s) from the
// start; the ratio is printed as the median over interleaved episodes.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/PolygonSplit.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "tests/engine/physics/Bands.h"

namespace {
using namespace engine;

constexpr int kEpisodeSteps = 600;
// Laid out six to a row, so 30 strokes fill five rows; another count changes the height of the
// stack.
constexpr int kStrokes = 30;

// ---- the scene as data, shared by both builds ---------------------------------------------------

struct Part {
  Vector2 at, size;
};
// Both numbers are indices into the parts list, so each build must create its bodies in that
// list's order. The point is in world space: the engine build turns it into a local anchor, the
// bare build hands it to Box2D as it is.
struct Hinge {
  int part, connected;  // connected -1: none
  Vector2 worldPoint;
};

// Uses no random input, so each build that calls it gets the same geometry.
std::vector<bands::Path> StrokeOutlines() {
  std::vector<bands::Path> out;
  for (int s = 0; s < kStrokes; ++s) {
    bands::Path centre = bands::Wave(100, 0.5f, 0.6f + 0.05f * s, 6.0f + s % 5);
    // Columns are 45 apart from x = -20 and rows 4 apart from y = 2. Stroke 13 is in column 1, row
    // 2, and so is moved by (25, 10).
    for (Vector2& p : centre) p += Vector2{-20.0f + 45.0f * (s % 6), 2.0f + 4.0f * (s / 6)};
    out.push_back(bands::Outline(centre, 0.4f));
  }
  return out;
}

// A 12-part ragdoll: torso, head, and five two-part chains (two arms, two legs, a tail of a scarf).
void Ragdoll(std::vector<Part>& parts, std::vector<Hinge>& hinges, Vector2 base) {
  // The hinges below name the torso as index 0 and the head as 1, so both lists must come in
  // empty.
  parts.push_back({base, {0.6f, 1.6f}});                   // 0 torso
  parts.push_back({base + Vector2{0, 1.2f}, {0.7f, 0.7f}});  // 1 head
  hinges.push_back({1, 0, base + Vector2{0, 0.8f}});
  // Offsets from the torso's centre. The torso is 0.6 by 1.6, so the arms start just outside its
  // sides, the legs on its bottom edge and the scarf on its top edge.
  const Vector2 roots[5] = {{-0.35f, 0.6f}, {0.35f, 0.6f}, {-0.2f, -0.8f}, {0.2f, -0.8f}, {0, 0.8f}};
  for (const Vector2 r : roots) {
    // Read before the two pushes, so it is the index the upper piece is about to get: 2 for the
    // first chain, 10 for the last, whose lower piece is 11.
    int upper = static_cast<int>(parts.size());
    parts.push_back({base + r + Vector2{0, -0.5f}, {0.25f, 1.0f}});
    parts.push_back({base + r + Vector2{0, -1.5f}, {0.22f, 1.0f}});
    // Each piece is 1 high and centred 0.5 below its hinge, so the hinges sit on the top edges:
    // the upper piece's at the root, the lower's 1 below it.
    hinges.push_back({upper, 0, base + r});
    hinges.push_back({upper + 1, upper, base + r + Vector2{0, -1.0f}});
  }
}

// ---- through the engine ---------------------------------------------------------------------------

struct EngineScene {
  Engine engine;
  Rigidbody2D* chassisBody = nullptr;
  EngineScene() {
    engine.AddModule(std::make_unique<PhysicsModule>());
    GameObject* ground = engine.CreateObject("Ground");
    // The box is centred here, so its top lies at y = 0 and it reaches from x = -50 to 250, under
    // all the stroke columns.
    ground->transform.localPosition = {100, -0.5f};
    ground->AddComponent<BoxCollider2D>()->SetSize({300, 1});
    GameObject* lines = engine.CreateObject("Lines");
    int n = 0;
    for (const bands::Path& outline : StrokeOutlines()) {
      GameObject* line = engine.CreateObject("Line" + std::to_string(++n) + "/", lines);
      line->AddComponent<PolygonCollider2D>()->SetPath(outline);
    }
    GameObject* cart = engine.CreateObject("Cart");
    cart->transform.localPosition = {0, 30};
    auto* chassis = chassisBody = cart->AddComponent<Rigidbody2D>();
    cart->AddComponent<BoxCollider2D>()->SetSize({3.5f, 0.6f});
    for (float x : {-1.4f, 1.4f}) {
      GameObject* w = engine.CreateObject("Wheel");
      w->transform.localPosition = {x, 29};
      auto* rb = w->AddComponent<Rigidbody2D>();
      rb->SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
      w->AddComponent<CircleCollider2D>()->SetRadius(0.7f);
      auto* j = cart->AddComponent<WheelJoint2D>();
      // The anchor is local to the cart, which stands unrotated at (0, 30): (x, -1) falls on the
      // wheel's centre at (x, 29). No suspension values are set, so the joint keeps its defaults.
      j->connectedBody = rb;
      j->anchor = {x, -1};
    }
    chassis->SetVelocity({15, 0});
    std::vector<Part> parts;
    std::vector<Hinge> hinges;
    Ragdoll(parts, hinges, {30, 32});
    std::vector<GameObject*> objs;
    // All parts exist before the first hinge is made, since a hinge looks up both its bodies by
    // index.
    for (const Part& p : parts) {
      GameObject* o = engine.CreateObject("Part");
      o->transform.localPosition = p.at;
      o->AddComponent<Rigidbody2D>();
      o->AddComponent<BoxCollider2D>()->SetSize(p.size);
      objs.push_back(o);
    }
    for (const Hinge& h : hinges) {
      auto* j = objs[h.part]->AddComponent<HingeJoint2D>();
      j->connectedBody = objs[h.connected]->GetComponent<Rigidbody2D>();
      // For the head, 0.4 above its hinge, this gives (0, -0.4).
      j->anchor = objs[h.part]->transform.InverseTransformPoint(h.worldPoint);
    }
    // Done in the constructor, this stays out of the timed episode; the bare scene takes one step
    // in its constructor too, so both start level.
    engine.RunFrame(Time::kFixedDeltaTime);  // joints are made at the first step
  }
  void Step() { engine.RunFrame(Time::kFixedDeltaTime); }
  Vector2 CartPosition() const { return chassisBody->position(); }
};

// The same scene stepped by the module alone, without the rest of the frame (component updates,
// routines, destruction queue), to show what the physics layer itself costs.
struct ModuleOnlyScene : EngineScene {
  // Set after the base constructor has run, which is what adds the module to the engine.
  PhysicsModule* module = engine.GetModule<PhysicsModule>();
  // Hides the base Step, which is not virtual. It is picked because the episode templates call
  // through the exact scene type; a call through EngineScene would run the whole frame.
  void Step() { module->FixedStep(Time::kFixedDeltaTime); }
};

// ---- bare Box2D ----------------------------------------------------------------------------------

// The velocity and position iterations the engine's physics module runs with (from the settings),
// so both sides do the same solver work: with 24/10 against 8/3 the ratio read 1.43 for 1.13.
std::pair<int, int> EngineSolverIterations() {
  // Built on the first call and kept. That call comes from a BareScene's construction, which the
  // episodes do not time.
  static const std::pair<int, int> iterations = [] {
    Engine engine;
    PhysicsModule module;
    return std::pair<int, int>{module.velocityIterations, module.positionIterations};
  }();
  return iterations;
}

// Mirrors EngineScene by hand: sizes, positions, speeds and order of creation. A change to one
// scene needs the same change in the other, or the ratio compares different work.
struct BareScene {
  b2World world{b2Vec2(0, -9.81f)};
  b2Body* chassisBody = nullptr;
  b2Body* Box(b2BodyType type, Vector2 at, Vector2 size) {
    b2BodyDef def;
    def.type = type;
    def.position = {at.x, at.y};
    def.angularDamping = type == b2_dynamicBody ? 0.05f : 0;  // the engine's default angular drag
    b2Body* b = world.CreateBody(&def);
    b2PolygonShape shape;
    // SetAsBox takes half extents, while the sizes here are full ones.
    shape.SetAsBox(size.x / 2, size.y / 2);
    b2FixtureDef fd;
    fd.shape = &shape;
    // Mass is then the area: the torso weighs 0.6 * 1.6 = 0.96.
    fd.density = 1;
    fd.friction = 0.4f;
    b->CreateFixture(&fd);
    return b;
  }
  BareScene() {
    Box(b2_staticBody, {100, -0.5f}, {300, 1});
    for (const bands::Path& outline : StrokeOutlines()) {
      // A default body definition is static and at the origin, so the outline's points serve as
      // world coordinates.
      b2BodyDef def;
      b2Body* b = world.CreateBody(&def);
      auto pieces = polygon::SplitConvex(outline);
      for (const bands::Path& piece : pieces.value()) {
        // Eight is Box2D's usual limit for a polygon's corners; no piece from the split may have
        // more.
        b2Vec2 pts[8];
        for (size_t i = 0; i < piece.size(); ++i) pts[i] = {piece[i].x, piece[i].y};
        b2PolygonShape shape;
        shape.Set(pts, static_cast<int>(piece.size()));
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.friction = 0.4f;
        b->CreateFixture(&fd);
      }
    }
    b2Body* chassis = chassisBody = Box(b2_dynamicBody, {0, 30}, {3.5f, 0.6f});
    for (float x : {-1.4f, 1.4f}) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position = {x, 29};
      // The counterpart of the wheels' Continuous mode in the engine scene.
      def.bullet = true;
      def.angularDamping = 0.05f;
      b2Body* w = world.CreateBody(&def);
      b2CircleShape c;
      c.m_radius = 0.7f;
      b2FixtureDef fd;
      fd.shape = &c;
      fd.density = 1;
      fd.friction = 0.4f;
      w->CreateFixture(&fd);
      b2WheelJointDef jd;
      jd.Initialize(chassis, w, {x, 29}, {0, 1});
      // Turns 2 Hz and a damping ratio of 0.7 into stiffness and damping from the two bodies'
      // masses, so both need their fixtures first.
      b2LinearStiffness(jd.stiffness, jd.damping, 2, 0.7f, chassis, w);
      world.CreateJoint(&jd);
    }
    chassis->SetLinearVelocity({15, 0});
    std::vector<Part> parts;
    std::vector<Hinge> hinges;
    Ragdoll(parts, hinges, {30, 32});
    std::vector<b2Body*> bodies;
    for (const Part& p : parts) bodies.push_back(Box(b2_dynamicBody, p.at, p.size));
    for (const Hinge& h : hinges) {
      b2RevoluteJointDef jd;
      // Takes a world point and works out the local anchor on each body.
      jd.Initialize(bodies[h.connected], bodies[h.part], {h.worldPoint.x, h.worldPoint.y});
      world.CreateJoint(&jd);
    }
    Step();
  }
  void Step() { world.Step(Time::kFixedDeltaTime, iterations.first, iterations.second); }
  // Declared after the constructor but set before its body runs, so the Step there already has the
  // counts.
  std::pair<int, int> iterations = EngineSolverIterations();
  Vector2 CartPosition() const { return {chassisBody->GetPosition().x, chassisBody->GetPosition().y}; }
};

template <class Scene>
void Episode(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // On the heap so that it can be destroyed while the timer is paused.
    auto scene = std::make_unique<Scene>();
    state.ResumeTiming();
    for (int i = 0; i < kEpisodeSteps; ++i) scene->Step();
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  // The value is per iteration: the library multiplies it by the iterations and divides by the
  // measured time.
  state.counters["steps_per_s"] = benchmark::Counter(kEpisodeSteps, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(Episode<EngineScene>)->Name("physics_step/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(Episode<ModuleOnlyScene>)->Name("physics_step/module_only")->Unit(benchmark::kMillisecond);
BENCHMARK(Episode<BareScene>)->Name("physics_step/bare_box2d")->Unit(benchmark::kMillisecond);

// Slot 0 is written by both engine-built scenes, the later one staying; slot 1 by the bare one.
Vector2 gLastCart[2];

template <class Scene>
double EpisodeSeconds(int slot) {
  auto scene = std::make_unique<Scene>();
  // The clock starts after the scene is built and is read before it is destroyed.
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kEpisodeSteps; ++i) scene->Step();
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  gLastCart[slot] = scene->CartPosition();
  return s;
}

void PrintRatio() {
  std::vector<double> ratios, moduleRatios;
  double engineBest = 1e9, moduleBest = 1e9, bareBest = 1e9;
  // Each ratio uses times from the same round, so a slow spell of the machine weighs on both sides
  // of it.
  for (int i = 0; i < 9; ++i) {
    double e = EpisodeSeconds<EngineScene>(0);
    double m = EpisodeSeconds<ModuleOnlyScene>(0);
    double b = EpisodeSeconds<BareScene>(1);
    // Other work on the machine can only add time, so the shortest episode is the nearest to the
    // true cost.
    engineBest = std::min(engineBest, e);
    moduleBest = std::min(moduleBest, m);
    bareBest = std::min(bareBest, b);
    ratios.push_back(e / b);
    moduleRatios.push_back(m / b);
  }
  std::sort(ratios.begin(), ratios.end());
  std::sort(moduleRatios.begin(), moduleRatios.end());
  // From seconds per episode to microseconds per step: 0.006 s over 600 steps is 10.
  auto us = [](double s) { return s / kEpisodeSteps * 1e6; };
  std::printf("per fixed step (best episodes): whole engine frame %.1f us, physics module step %.1f us, "
              "bare Box2D %.1f us\n", us(engineBest), us(moduleBest), us(bareBest));
  std::printf("solver iterations on both sides: velocity %d, position %d\n", EngineSolverIterations().first,
              EngineSolverIterations().second);
  std::printf("ratio to bare Box2D, median of 9: whole frame %.3f, module step %.3f (target <= 1.3)\n",
              ratios[ratios.size() / 2], moduleRatios[moduleRatios.size() / 2]);
  // Same scene both ways: the cart should end in about the same place.
  std::printf("cart after %d steps: engine (%.2f, %.2f), bare (%.2f, %.2f)\n", kEpisodeSteps, gLastCart[0].x,
              gLastCart[0].y, gLastCart[1].x, gLastCart[1].y);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Runs its own episodes, whatever benchmarks the command line selected.
  PrintRatio();
  return 0;
}
