/*
 * Runs one scene's Box2D simulation and turns its contact reports into component callbacks.
 * BeginContact and EndContact are called by Box2D, so they only record into touches_,
 * touchByFixtures_ and events_; DispatchContacts reads these after the poses are written back.
 * Callbacks may destroy colliders and components, so events hold Refs, which Deliver checks again
 * before each call. Bodies and rigidbodies are listed as raw pointers and must be removed before
 * they die.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {
namespace {
constexpr float kGravity = -9.81f;

// The pointer is the one Collider2D::CreateFixtures stored; a fixture without one gives nullptr,
// which callers must check.
Collider2D* ColliderOf(const b2Fixture* f) {
  return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

std::pair<std::uint64_t, std::uint64_t> PairKey(const Collider2D& a, const Collider2D& b) {
  // The smaller id goes first, so (7, 3) and (3, 7) share the key (3, 7). The return type copies
  // the ids; keeping minmax's own result would leave references to dead temporaries.
  return std::minmax(a.id(), b.id());
}
}  // namespace

PhysicsWorld::PhysicsWorld(PhysicsModule& module) : module_(module), world_(b2Vec2(0, kGravity)) {
  world_.SetContactListener(this);
  world_.SetContactFilter(this);
  b2BodyDef def;
  anchor_ = world_.CreateBody(&def);
}

PhysicsWorld::~PhysicsWorld() {
  // Components that outlive the scene (moved to another scene) forget this world's bodies.
  for (PhysicsBody* b : bodies_) b->WorldGone();
  for (Rigidbody2D* rb : rigidbodies_) rb->lockJoint_ = nullptr;
  // The anchor is not in bodies_, so the joints tied to it are cleared by walking its own joint
  // list.
  for (b2JointEdge* e = anchor_->GetJointList(); e; e = e->next)
    if (auto* j = reinterpret_cast<Joint2D*>(e->joint->GetUserData().pointer)) j->joint_ = nullptr;
  // Members die in reverse order, touches_ and events_ before world_, so Box2D must not be able to
  // call back from here on.
  world_.SetContactListener(nullptr);
  world_.SetContactFilter(nullptr);
}

PhysicsWorld* PhysicsWorld::Of(const GameObject& object) {
  Scene* s = object.scene();
  return s ? s->Data<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::AddBody(PhysicsBody& body) {
  bodies_.push_back(&body);
  bodiesSorted_ = false;
}
// Erasing keeps the order of the rest, so bodiesSorted_ stays true if it was.
void PhysicsWorld::RemoveBody(PhysicsBody& body) { std::erase(bodies_, &body); }
void PhysicsWorld::AddRigidbody(Rigidbody2D& rb) {
  // A second entry would run BeforeStep and AfterStep twice in one step.
  if (std::find(rigidbodies_.begin(), rigidbodies_.end(), &rb) == rigidbodies_.end()) rigidbodies_.push_back(&rb);
}
void PhysicsWorld::RemoveRigidbody(Rigidbody2D& rb) { std::erase(rigidbodies_, &rb); }
void PhysicsWorld::QueueJoint(Joint2D& joint) { jointQueue_.push_back(&joint); }

void PhysicsWorld::SortBodies() {
  if (bodiesSorted_) return;
  // A parent's pose is written before its children's, which move with it.
  std::stable_sort(bodies_.begin(), bodies_.end(), [](PhysicsBody* a, PhysicsBody* b) { return a->depth() < b->depth(); });
  bodiesSorted_ = true;
}

void PhysicsWorld::CreateQueuedJoints() {
  if (jointQueue_.empty()) return;
  std::vector<Ref<Joint2D>> waiting;
  for (Ref<Joint2D>& ref : jointQueue_) {
    Joint2D* j = ref.get();
    // Drops joints that died or were taken off the queue, and a second entry of a joint just made.
    if (!j || !j->queued_) continue;
    if (j->TryCreate()) j->queued_ = false;
    else waiting.push_back(ref);
  }
  jointQueue_ = std::move(waiting);
}

void PhysicsWorld::Step(float dt, int velocityIterations, int positionIterations) {
  // Counted before Box2D runs, so touches that begin in this step carry the new number and get no
  // Stay in it.
  ++stepCount_;
  SortBodies();
  // Poses are pulled before joints are made, so a joint is built where code last put its bodies.
  for (PhysicsBody* b : bodies_) b->PullFromTransform();
  CreateQueuedJoints();
  for (Rigidbody2D* rb : rigidbodies_) rb->BeforeStep(dt);
  world_.Step(dt, velocityIterations, positionIterations);
  for (Rigidbody2D* rb : rigidbodies_) rb->AfterStep();
  for (PhysicsBody* b : bodies_) b->PushToTransform();
  // Comes last because callbacks may add or remove bodies, which would break the loops above.
  DispatchContacts();
}

// ---- filters --------------------------------------------------------------------------------------

void PhysicsWorld::IgnorePair(const Collider2D& a, const Collider2D& b, bool ignore) {
  if (ignore) ignoredPairs_.insert(PairKey(a, b));
  else ignoredPairs_.erase(PairKey(a, b));
  // One side is enough: a contact between a and b is also on a's body. Refilter only marks
  // contacts, so the change takes effect in the next step.
  for (b2Fixture* f : a.fixtures_) f->Refilter();
}

bool PhysicsWorld::PairIgnored(const Collider2D& a, const Collider2D& b) const {
  return ignoredPairs_.count(PairKey(a, b)) > 0;
}

void PhysicsWorld::ForgetPairs(const Collider2D& c) {
  std::erase_if(ignoredPairs_, [&](const auto& p) { return p.first == c.id() || p.second == c.id(); });
}

void PhysicsWorld::PairNewProxies() {
  if (world_.IsLocked()) return;
  // Box2D lends its contact manager only as const; the world it belongs to is ours and not const.
  const_cast<b2ContactManager&>(world_.GetContactManager()).FindNewContacts();
}

void PhysicsWorld::Refilter() {
  for (b2Body* b = world_.GetBodyList(); b; b = b->GetNext())
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

// Replaces Box2D's default filter, so fixture category and mask bits have no effect here.
bool PhysicsWorld::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  Collider2D* a = ColliderOf(fa);
  Collider2D* b = ColliderOf(fb);
  if (!a || !b) return true;
  if (module_.GetIgnoreLayerCollision(a->layer(), b->layer())) return false;
  return !PairIgnored(*a, *b);
}

// ---- contacts ----------------------------------------------------------------------------------

void PhysicsWorld::Capture(b2Contact* contact, Event& e) {
  b2WorldManifold wm;
  contact->GetWorldManifold(&wm);
  int n = contact->GetManifold()->pointCount;
  const b2Body* ba = contact->GetFixtureA()->GetBody();
  const b2Body* bb = contact->GetFixtureB()->GetBody();
  e.pointCount = n;
  for (int i = 0; i < n; ++i) e.points[i] = FromB2(wm.points[i]);
  e.normal = FromB2(wm.normal);
  // A contact has no points once one of its fixtures has become a sensor; b's centre of mass then
  // stands in.
  b2Vec2 at = n > 0 ? wm.points[0] : bb->GetWorldCenter();
  e.relativeVelocity = FromB2(bb->GetLinearVelocityFromWorldPoint(at) - ba->GetLinearVelocityFromWorldPoint(at));
}

void PhysicsWorld::BeginContact(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider2D* a = ColliderOf(fa);
  Collider2D* b = ColliderOf(fb);
  if (!a || !b) return;
  // Fixed for the whole touch, so Stay and Exit match the Enter even if SetTrigger is called in
  // between.
  bool trigger = fa->IsSensor() || fb->IsSensor();
  std::uint64_t id = nextTouchId_++;
  touches_[id] = Touch{a, b, contact, trigger, stepCount_};
  // A touch belongs to a pair of fixtures, not of colliders: a collider with three fixtures on the
  // ground can have three touches, each with its own Enter and Exit.
  touchByFixtures_[{fa, fb}] = id;
  Event e(EventKind::Begin, id, a, b, trigger);
  if (!trigger) Capture(contact, e);
  events_.push_back(std::move(e));
}

// Box2D also calls this when a touching fixture is destroyed between steps; the event then waits
// for the next dispatch.
void PhysicsWorld::EndContact(b2Contact* contact) {
  auto key = std::make_pair<const b2Fixture*, const b2Fixture*>(contact->GetFixtureA(), contact->GetFixtureB());
  auto found = touchByFixtures_.find(key);
  if (found == touchByFixtures_.end()) return;
  auto touch = touches_.find(found->second);
  events_.emplace_back(EventKind::End, found->second, touch->second.a, touch->second.b, touch->second.trigger);
  touches_.erase(touch);
  touchByFixtures_.erase(found);
}

void PhysicsWorld::DispatchContacts() {
  std::vector<Event> events;
  // Callbacks that destroy fixtures append to events_ during the loop; those events are delivered
  // in the next step.
  events.swap(events_);
  for (const Event& e : events) Deliver(e, false);
  // Ids are copied first because callbacks can erase from touches_. A touch begun in step 5 gets
  // its Enter in step 5 and its first Stay in step 6.
  std::vector<std::uint64_t> staying;
  for (const auto& [id, t] : touches_)
    if (t.enteredStep != stepCount_) staying.push_back(id);
  for (std::uint64_t id : staying) {
    auto it = touches_.find(id);
    if (it == touches_.end()) continue;  // ended by an earlier callback
    const Touch& t = it->second;
    // The kind is not read for a Stay. The event copies the Refs, so it outlives the touch if a
    // callback ends it.
    Event e(EventKind::Begin, id, t.a, t.b, t.trigger);
    if (!t.trigger) Capture(t.contact, e);
    Deliver(e, true);
  }
}

void PhysicsWorld::Deliver(const Event& e, bool stay) {
  Engine& engine = Engine::Get();
  for (int side = 0; side < 2; ++side) {
    Collider2D* self = (side == 0 ? e.a : e.b).get();
    Collider2D* other = (side == 0 ? e.b : e.a).get();
    // Never a callback about a collider that is gone: a pair whose side was destroyed ends silently.
    if (!self || !other) return;
    if (!self->gameObject().activeInHierarchy()) continue;  // deactivated: told nothing more
    std::vector<Ref<Component>>& receivers = receivers_;
    // The list is shared scratch, so Deliver must not be entered again from a callback.
    receivers.clear();
    auto collect = [&](const GameObject& o) {
      for (const auto& c : o.components())
        if (c->isActiveAndEnabled()) receivers.push_back(c.get());
    };
    collect(self->gameObject());
    Rigidbody2D* rb = self->attachedRigidbody();
    // Skipped when the rigidbody is on the collider's own object, which would otherwise be told
    // twice.
    if (rb && &rb->gameObject() != &self->gameObject()) collect(rb->gameObject());

    Collision2D col;
    if (!e.trigger) {
      col.collider = other;
      col.otherCollider = self;
      col.rigidbody = other->attachedRigidbody();
      col.otherRigidbody = rb;
      col.gameObject = &other->gameObject();
      col.contactId = e.id;
      // If a rests and b falls onto it at (0, -5), the normal is (0, 1). Side a gets velocity (0,
      // -5) and normal (0, -1), side b gets (0, 5) and (0, 1).
      float sign = side == 0 ? 1.0f : -1.0f;
      col.relativeVelocity = e.relativeVelocity * sign;
      // e.normal points from a to b; this side is pushed away from the other.
      col.contactCount = e.pointCount;
      for (int i = 0; i < e.pointCount; ++i) col.contacts[i] = {e.points[i], e.normal * -sign};
    }
    for (Ref<Component>& ref : receivers) {
      Component* c = ref.get();
      // Checked for each receiver, since the one before may have destroyed or disabled it, or
      // destroyed either collider that col points to.
      if (!c || !e.a || !e.b || !c->isActiveAndEnabled()) continue;
      if (e.trigger) {
        Collider2D& o = *(side == 0 ? e.b : e.a);
        if (stay) engine.Call(*c, "OnTriggerStay2D", [&] { c->OnTriggerStay2D(o); });
        else if (e.kind == EventKind::Begin) engine.Call(*c, "OnTriggerEnter2D", [&] { c->OnTriggerEnter2D(o); });
        else engine.Call(*c, "OnTriggerExit2D", [&] { c->OnTriggerExit2D(o); });
      } else {
        if (stay) engine.Call(*c, "OnCollisionStay2D", [&] { c->OnCollisionStay2D(col); });
        else if (e.kind == EventKind::Begin) engine.Call(*c, "OnCollisionEnter2D", [&] { c->OnCollisionEnter2D(col); });
        else engine.Call(*c, "OnCollisionExit2D", [&] { c->OnCollisionExit2D(col); });
      }
    }
  }
}

}  // namespace engine
