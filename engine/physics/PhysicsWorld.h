#pragma once
// One Box2D world per scene, kept as the scene's data. It steps the simulation, exchanges poses
// with transforms, filters pairs (layer matrix, ignored collider pairs) and turns Box2D's contact
// begin/end reports into the components' callbacks after the step, never from inside Box2D.
#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/Collision2D.h"

namespace engine {

class Collider2D;
class Component;
class GameObject;
class Joint2D;
class PhysicsBody;
class PhysicsModule;
class Rigidbody2D;
class Scene;

class PhysicsWorld : public b2ContactListener, public b2ContactFilter {
 public:
  explicit PhysicsWorld(PhysicsModule& module);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static PhysicsWorld* Of(const GameObject& object);

  b2World& world() { return world_; }
  // A static body at the origin, the other end of joints connected to the world.
  b2Body* anchorBody() const { return anchor_; }
  PhysicsModule& module() const { return module_; }

  // One fixed step: queued joints, teleports, Box2D step, poses back, callbacks.
  void Step(float dt, int velocityIterations, int positionIterations);

  void AddBody(PhysicsBody& body);
  void RemoveBody(PhysicsBody& body);
  void AddRigidbody(Rigidbody2D& rb);
  void RemoveRigidbody(Rigidbody2D& rb);
  void QueueJoint(Joint2D& joint);

  void IgnorePair(const Collider2D& a, const Collider2D& b, bool ignore);
  bool PairIgnored(const Collider2D& a, const Collider2D& b) const;
  // A collider is going for good: its ignore entries go with it.
  void ForgetPairs(const Collider2D& c);
  // Re-runs the filter on every existing contact (after a change of the layer matrix).
  void Refilter();
  // Pairs up the proxies made or moved since the last step now, as the step would first do, which
  // empties Box2D's list of them. Destroying a fixture searches that list from the start, so a
  // collider's many fixtures destroyed in the frame that made them cost fixtures x list probes.
  // Nothing while the world is stepping.
  void PairNewProxies();

  // b2ContactFilter
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  // b2ContactListener: record only.
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;

 private:
  struct Touch {
    Ref<Collider2D> a, b;
    b2Contact* contact;  // valid while the pair touches
    bool trigger;
    std::uint64_t enteredStep;
  };
  enum class EventKind { Begin, End };
  struct Event {
    Event(EventKind k, std::uint64_t i, Ref<Collider2D> ca, Ref<Collider2D> cb, bool t)
        : kind(k), id(i), a(std::move(ca)), b(std::move(cb)), trigger(t) {}
    EventKind kind;
    std::uint64_t id;
    Ref<Collider2D> a, b;
    bool trigger;
    // Seen from a: normal a->b, velocity of b relative to a.
    int pointCount = 0;
    Vector2 points[b2_maxManifoldPoints] = {};
    Vector2 normal;
    Vector2 relativeVelocity;
  };

  void CreateQueuedJoints();
  void SortBodies();
  void DispatchContacts();
  void Deliver(const Event& e, bool stay);
  static void Capture(b2Contact* contact, Event& e);

  PhysicsModule& module_;
  b2World world_;
  b2Body* anchor_;
  std::vector<PhysicsBody*> bodies_;  // parents before children
  bool bodiesSorted_ = true;
  std::vector<Rigidbody2D*> rigidbodies_;
  std::vector<Ref<Joint2D>> jointQueue_;
  std::set<std::pair<std::uint64_t, std::uint64_t>> ignoredPairs_;
  // Touching pairs by the order they began (iterated for Stay), and their lookup by fixtures.
  std::map<std::uint64_t, Touch> touches_;
  std::map<std::pair<const b2Fixture*, const b2Fixture*>, std::uint64_t> touchByFixtures_;
  std::vector<Event> events_;
  std::vector<Ref<Component>> receivers_;  // scratch of Deliver
  std::uint64_t nextTouchId_ = 1;
  std::uint64_t stepCount_ = 0;
};

}  // namespace engine
