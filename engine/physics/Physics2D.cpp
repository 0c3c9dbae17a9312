/*
 * Answers ray and overlap queries in the active scene's world and forwards collision-ignore
 * requests. Each query checks its input, then hands Box2D a callback object that filters fixtures
 * by collider, layer mask and trigger setting. Bad input or a missing module or world gives an
 * empty result, not an error. Pair ignores go to the world of the first collider, layer ignores to
 * the module; neither affects what queries report.
 */
#include "engine/physics/Physics2D.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Transform* RaycastHit2D::transform() const { return collider ? &collider->transform() : nullptr; }

namespace {

Collider2D* ColliderOf(const b2Fixture* f) {
  return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

// Whether a query may report this fixture.
bool Reportable(const b2Fixture* f, unsigned mask, bool hitTriggers) {
  const Collider2D* c = ColliderOf(f);
  // The shift binds tighter than &: mask 5 (binary 101) accepts layers 0 and 2 and rejects layer
  // 1.
  return c && (mask >> c->layer() & 1u) && (hitTriggers || !f->IsSensor());
}

// Box2D reports fixtures in no particular order. Each accepted hit shortens the ray to its own
// fraction, so a later report can only replace it with one at least as near, and the last one
// stored is the nearest.
class NearestRay : public b2RayCastCallback {
 public:
  NearestRay(unsigned mask, bool triggers) : mask_(mask), triggers_(triggers) {}
  float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
    if (!Reportable(f, mask_, triggers_)) return -1;  // pass through
    hit.collider = ColliderOf(f);
    hit.point = FromB2(point);
    hit.normal = FromB2(normal);
    hit.fraction = fraction;
    return fraction;  // only nearer hits from now on
  }
  RaycastHit2D hit;

 private:
  unsigned mask_;
  bool triggers_;
};

template <class Test>
class FirstOverlap : public b2QueryCallback {
 public:
  FirstOverlap(unsigned mask, bool triggers, Test test) : mask_(mask), triggers_(triggers), test_(test) {}
  bool ReportFixture(b2Fixture* f) override {
    // QueryAABB only finds fixtures whose bounding boxes overlap, so test_ decides on the real
    // shape. True continues the search and false ends it; with several matches, which one is found
    // depends on Box2D's order.
    if (!Reportable(f, mask_, triggers_) || !test_(f)) return true;
    found = ColliderOf(f);
    return false;
  }
  Collider2D* found = nullptr;

 private:
  unsigned mask_;
  bool triggers_;
  Test test_;
};

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

namespace Physics2D {

RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, unsigned layerMask) {
  PhysicsModule* m = PhysicsModule::Get();
  PhysicsWorld* w = m ? m->activeWorld() : nullptr;
  float len = direction.Magnitude();
  // The form !(distance > 0) rejects NaN along with zero and negative values. A direction shorter
  // than 1e-6 cannot be scaled reliably.
  if (!w || !Finite(origin) || !Finite(direction) || len < 1e-6f || !(distance > 0)) return {};
  float reach = std::min(distance, kMaxRayDistance);
  // The direction's length has no effect: (3,4) has length 5, so a reach of 10 scales it by 2 to
  // (6,8), which is 10 long.
  Vector2 end = origin + direction * (reach / len);
  NearestRay cb(layerMask, m->queriesHitTriggers);
  w->world().RayCast(&cb, ToB2(origin), ToB2(end));
  if (cb.hit.collider) {
    // Filled in after the cast, for the final hit only. A fraction of 0.25 with a reach of 10
    // gives distance 2.5.
    cb.hit.rigidbody = cb.hit.collider->attachedRigidbody();
    cb.hit.distance = cb.hit.fraction * reach;
  }
  return cb.hit;
}

Collider2D* OverlapPoint(Vector2 point, unsigned layerMask) {
  PhysicsModule* m = PhysicsModule::Get();
  PhysicsWorld* w = m ? m->activeWorld() : nullptr;
  if (!w || !Finite(point)) return nullptr;
  b2Vec2 p = ToB2(point);
  auto test = [p](b2Fixture* f) { return f->TestPoint(p); };
  FirstOverlap<decltype(test)> cb(layerMask, m->queriesHitTriggers, test);
  // The small margin only gathers candidates; TestPoint still checks the exact point.
  b2AABB box{p - b2Vec2(1e-4f, 1e-4f), p + b2Vec2(1e-4f, 1e-4f)};
  w->world().QueryAABB(&cb, box);
  return cb.found;
}

Collider2D* OverlapCircle(Vector2 center, float radius, unsigned layerMask) {
  PhysicsModule* m = PhysicsModule::Get();
  PhysicsWorld* w = m ? m->activeWorld() : nullptr;
  if (!w || !Finite(center) || !(radius > 0) || !std::isfinite(radius)) return nullptr;
  b2CircleShape circle;
  circle.m_p = ToB2(center);
  circle.m_radius = radius;
  b2Transform identity;
  identity.SetIdentity();
  auto test = [&](b2Fixture* f) {
    // The circle's centre is already in world coordinates, hence the identity transform. Child
    // index 0 is the only child of a circle or polygon shape.
    return b2TestOverlap(f->GetShape(), 0, &circle, 0, f->GetBody()->GetTransform(), identity);
  };
  FirstOverlap<decltype(test)> cb(layerMask, m->queriesHitTriggers, test);
  b2AABB box{circle.m_p - b2Vec2(radius, radius), circle.m_p + b2Vec2(radius, radius)};
  w->world().QueryAABB(&cb, box);
  return cb.found;
}

void IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore) {
  if (PhysicsWorld* w = PhysicsWorld::Of(a.gameObject())) w->IgnorePair(a, b, ignore);
}

bool GetIgnoreCollision(const Collider2D& a, const Collider2D& b) {
  PhysicsWorld* w = PhysicsWorld::Of(a.gameObject());
  return w && w->PairIgnored(a, b);
}

void IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (PhysicsModule* m = PhysicsModule::Get()) m->IgnoreLayerCollision(layerA, layerB, ignore);
  else log::Warning("IgnoreLayerCollision: no physics module installed");
}

bool GetIgnoreLayerCollision(int layerA, int layerB) {
  PhysicsModule* m = PhysicsModule::Get();
  return m && m->GetIgnoreLayerCollision(layerA, layerB);
}

}  // namespace Physics2D
}  // namespace engine
