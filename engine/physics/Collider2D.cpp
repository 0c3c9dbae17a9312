#include "engine/physics/Collider2D.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {
namespace {

std::uint64_t gNextColliderId = 1;

// A collider with this many fixtures pairs the world's new proxies before it destroys them (see
// PhysicsWorld::PairNewProxies). Undoing a stroke in the frame of its commit (bench_drawing):
// pairing costs about 0.2 us a fixture, the search it saves about 0.4 ns a fixture per pending
// proxy, so it pays from about 540 fixtures made that frame (250: 0.06 ms without, 0.09 ms with).
constexpr std::size_t kPairBeforeDestroyingFixtures = 512;

// Pose changes of a child collider smaller than this are float noise, not a move.
constexpr float kPlacementTolerance = 1e-4f;

bool Near(const Affine2& x, const Affine2& y) {
  // The tolerance grows with the reference value: 0.0001 up to a magnitude of 1, but 0.005 at 50.
  auto near = [](float p, float q) { return std::fabs(p - q) <= kPlacementTolerance * std::max(1.0f, std::fabs(q)); };
  return near(x.a, y.a) && near(x.b, y.b) && near(x.c, y.c) && near(x.d, y.d) && near(x.t.x, y.t.x) && near(x.t.y, y.t.y);
}

bool AcceptValue(bool ok, const Collider2D& c, const char* what) {
  if (!ok) log::Warning(c.TypeName() + " on \"" + c.gameObject().Path() + "\": ignored a bad " + what);
  return ok;
}

}  // namespace

Collider2D::Collider2D() : id_(gNextColliderId++) {}

// Detach may already have run from OnDisable or OnDestroy; with no body and no fixtures left it
// does nothing.
Collider2D::~Collider2D() { Detach(); }

int Collider2D::layer() const { return gameObject().layer; }

Rigidbody2D* Collider2D::attachedRigidbody() const { return body_ ? body_->rigidbody() : nullptr; }

void Collider2D::OnEnable() { Attach(); }
void Collider2D::OnDisable() { Detach(); }
void Collider2D::OnDestroy() {
  Detach();
  if (PhysicsWorld* w = PhysicsWorld::Of(gameObject())) w->ForgetPairs(*this);
}

// Without a physics world the collider stays detached. A missing rigidbody, or one that yields no
// body, leads to a body owned by this collider.
void Collider2D::Attach() {
  if (body_) return;
  PhysicsWorld* w = PhysicsWorld::Of(gameObject());
  if (!w) return;
  PhysicsBody* pb = nullptr;
  if (Rigidbody2D* rb = gameObject().GetComponentInParent<Rigidbody2D>()) pb = rb->EnsureBody();
  if (!pb) {
    ownBody_ = std::make_unique<PhysicsBody>(*w, gameObject(), nullptr);
    pb = ownBody_.get();
  }
  body_ = pb;
  pb->AddCollider(*this);
  CreateFixtures();
}

// Order matters: destroying the fixtures needs body_, and ownBody_ goes last because body_ may
// point to it.
void Collider2D::Detach() {
  DestroyFixtures();
  if (body_) body_->RemoveCollider(*this);
  body_ = nullptr;
  ownBody_.reset();
}

// Box2D bodies have no scale, so the body pose uses scale 1 and the object's scale stays in the
// result. With an unrotated body at (10, 0) and its object scaled by 2, local (1, 0) is world (12,
// 0) and body (2, 0). body_ must be set.
Affine2 Collider2D::LocalToBody() const {
  const Transform& bt = body_->object().transform;
  Affine2 bodyPose = Affine2::TRS(bt.position(), bt.rotation(), {1, 1});
  return bodyPose.Inverse() * transform().LocalToWorld();
}

void Collider2D::CreateFixtures() {
  if (!body_ || !body_->body()) return;
  b2Body* b = body_->body();
  builtLocalToBody_ = LocalToBody();
  builtScale_ = transform().lossyScale();
  std::vector<std::unique_ptr<b2Shape>> shapes;
  BuildShapes(builtLocalToBody_, shapes);
  for (auto& shape : shapes) {
    b2FixtureDef def;
    // CreateFixture clones the shape, so the local vector may free its own afterwards.
    def.shape = shape.get();
    def.density = density_;
    def.friction = friction_;
    def.restitution = bounciness_;
    def.isSensor = isTrigger_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    fixtures_.push_back(b->CreateFixture(&def));
  }
  if (Rigidbody2D* rb = body_->rigidbody()) rb->UpdateMass();
}

void Collider2D::DestroyFixtures() {
  b2Body* b = body_ ? body_->body() : nullptr;
  if (PhysicsWorld* w = b && fixtures_.size() >= kPairBeforeDestroyingFixtures ? body_->world() : nullptr) w->PairNewProxies();
  // Newest first: Box2D keeps a body's fixtures newest first and searches that list for each one it
  // destroys, so this order finds each at the head (oldest first made undoing a long stroke quadratic).
  if (b)
    for (auto f = fixtures_.rbegin(); f != fixtures_.rend(); ++f) b->DestroyFixture(*f);
  bool had = !fixtures_.empty();
  fixtures_.clear();
  if (b && had)
    if (Rigidbody2D* rb = body_->rigidbody()) rb->UpdateMass();
}

void Collider2D::Rebuild() {
  if (!body_) return;
  DestroyFixtures();
  CreateFixtures();
}

void Collider2D::RefreshIfMoved() {
  if (!body_ || !body_->body()) return;
  if (&body_->object() == &gameObject()) {
    // On the body's own object only the scale can change the shape.
    Vector2 s = transform().lossyScale();
    if (s == builtScale_) return;
  }
  if (!Near(LocalToBody(), builtLocalToBody_)) Rebuild();
  // The scale is stored even without a rebuild, so the quick test above works next time.
  // builtLocalToBody_ is left alone, so small moves add up until they pass the tolerance.
  builtScale_ = transform().lossyScale();
}

void Collider2D::SetTrigger(bool trigger) {
  isTrigger_ = trigger;
  for (b2Fixture* f : fixtures_) f->SetSensor(trigger);
}

void Collider2D::SetOffset(Vector2 offset) {
  if (!AcceptValue(std::isfinite(offset.x) && std::isfinite(offset.y), *this, "offset")) return;
  offset_ = offset;
  Rebuild();
}

void Collider2D::SetFriction(float friction) {
  if (!AcceptValue(std::isfinite(friction) && friction >= 0, *this, "friction")) return;
  friction_ = friction;
  for (b2Fixture* f : fixtures_) f->SetFriction(friction);
}

void Collider2D::SetBounciness(float bounciness) {
  if (!AcceptValue(std::isfinite(bounciness) && bounciness >= 0, *this, "bounciness")) return;
  bounciness_ = bounciness;
  for (b2Fixture* f : fixtures_) f->SetRestitution(bounciness);
}

void Collider2D::SetDensity(float density) {
  if (!AcceptValue(std::isfinite(density) && density >= 0, *this, "density")) return;
  density_ = density;
  for (b2Fixture* f : fixtures_) f->SetDensity(density);
  // Box2D does not recompute a body's mass when a fixture's density changes.
  if (Rigidbody2D* rb = attachedRigidbody()) rb->UpdateMass();
}

Status Collider2D::ValidateMaterial() const {
  // Numbers beyond float range read from a file arrive here as infinities.
  for (float v : {offset_.x, offset_.y, friction_, bounciness_, density_})
    if (!std::isfinite(v)) return Status::Error("values must be finite numbers");
  // NaN would slip through these comparisons, hence the finite test before them.
  if (friction_ < 0) return Status::Error("friction must not be negative");
  if (bounciness_ < 0) return Status::Error("bounciness must not be negative");
  if (density_ < 0) return Status::Error("density must not be negative");
  return Status::Ok();
}

Bounds2D Collider2D::bounds() const {
  if (fixtures_.empty()) {
    Vector2 p = transform().position();
    return {p, p};
  }
  b2AABB box;
  // b2AABB starts uninitialised, so the first box is copied and only later ones are combined.
  bool first = true;
  for (b2Fixture* f : fixtures_) {
    b2AABB a;
    f->GetShape()->ComputeAABB(&a, f->GetBody()->GetTransform(), 0);
    if (first) box = a;
    else box.Combine(a);
    first = false;
  }
  return {FromB2(box.lowerBound), FromB2(box.upperBound)};
}

bool Collider2D::OverlapPoint(Vector2 p) const {
  for (b2Fixture* f : fixtures_)
    if (f->TestPoint(ToB2(p))) return true;
  return false;
}

}  // namespace engine
