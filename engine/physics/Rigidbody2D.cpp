/*
 * Keeps the settings of a body in plain fields and mirrors them onto a Box2D body that may not
 * exist yet. Setters store first and touch Box2D only when body() is non-null, and ApplySettings
 * replays the stored values once EnsureBody has created the body. A change of type or constraints
 * goes through ApplyConstraints, which picks the Box2D type, rebuilds the lock joint and ends in
 * UpdateMass. MovePosition and MoveRotation only record a request, which BeforeStep turns into a
 * velocity or a teleport and AfterStep clears, so these two must bracket the world step.
 */
#include "engine/physics/Rigidbody2D.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Units.h"

namespace engine {
namespace {

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Returns ok unchanged, so a setter can warn and bail out in one condition. A rejected value
// leaves the stored setting and the Box2D body as they were.
bool Accept(bool ok, const Rigidbody2D& rb, const char* what) {
  if (!ok) log::Warning(std::string("Rigidbody2D on \"") + rb.gameObject().Path() + "\": ignored a bad " + what);
  return ok;
}

// Sums the fixtures directly because Box2D reports zero mass for static and kinematic bodies,
// whatever their colliders weigh.
float FixtureMass(const b2Body& b) {
  float m = 0;
  for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
    b2MassData md;
    f->GetMassData(&md);
    m += md.mass;
  }
  return m;
}

}  // namespace

Rigidbody2D::Rigidbody2D() = default;
Rigidbody2D::~Rigidbody2D() { ReleaseBody(); }

b2Body* Rigidbody2D::body() const { return body_ ? body_->body() : nullptr; }

// Safe to call repeatedly: an existing body is returned as is. Yields nullptr while the object is
// inactive or has no physics world, so callers must check.
PhysicsBody* Rigidbody2D::EnsureBody() {
  if (body_) return body_.get();
  PhysicsWorld* w = PhysicsWorld::Of(gameObject());
  if (!w || !gameObject().activeInHierarchy()) return nullptr;
  body_ = std::make_unique<PhysicsBody>(*w, gameObject(), this);
  w->AddRigidbody(*this);
  // body_ has to be set before this call, since ApplySettings reaches the Box2D body through
  // body().
  ApplySettings();
  // Colliders below that sat on a static body of their own (this body was added later) move over.
  for (Collider2D* c : gameObject().GetComponentsInChildren<Collider2D>())
    if (c->body_ && c->body_ != body_.get() && c->gameObject().GetComponentInParent<Rigidbody2D>() == this) {
      c->Detach();
      c->Attach();
    }
  return body_.get();
}

void Rigidbody2D::ReleaseBody() {
  if (!body_) return;
  // The joint goes before the body: Box2D destroys a body's joints along with it, which would
  // leave lockJoint_ dangling.
  RemoveLockJoint();
  if (PhysicsWorld* w = body_->world()) w->RemoveRigidbody(*this);
  body_.reset();
}

void Rigidbody2D::OnEnable() {
  // The body may already exist, created early by a collider or kept through a disable of this
  // component alone, so the enabled state is set here again.
  if (PhysicsBody* pb = EnsureBody(); pb && pb->body()) pb->body()->SetEnabled(simulated_);
}

// An inactive object gives up its body altogether. The one built on reactivation starts from
// initialVelocity_, not from the speed it had before.
void Rigidbody2D::OnDisable() {
  if (!gameObject().activeInHierarchy()) {
    ReleaseBody();
  } else if (b2Body* b = body()) {
    b->SetEnabled(false);  // the component alone was disabled: the body rests where it is
  }
}

void Rigidbody2D::OnDestroy() { ReleaseBody(); }

void Rigidbody2D::ApplySettings() {
  b2Body* b = body();
  if (!b) return;
  b->SetLinearDamping(drag_);
  b->SetAngularDamping(angularDrag_);
  b->SetGravityScale(gravityScale_);
  b->SetBullet(collisionDetection_ == CollisionDetectionMode2D::Continuous);
  b->SetSleepingAllowed(sleepingAllowed_);
  // Must precede the two velocity calls, which look at the Box2D type to decide whether the body
  // is frozen.
  ApplyConstraints();
  SetVelocity(initialVelocity_);
  SetAngularVelocity(initialAngularVelocity_);
  b->SetEnabled(simulated_ && enabled());
}

// ---- type, constraints, mass ----------------------------------------------------------------------

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  bodyType_ = type;
  ApplyConstraints();
}

void Rigidbody2D::SetConstraints(RigidbodyConstraints2D constraints) {
  constraints_ = constraints;
  ApplyConstraints();
}

void Rigidbody2D::RemoveLockJoint() {
  if (!lockJoint_) return;
  if (body_ && body_->world()) body_->world()->world().DestroyJoint(lockJoint_);
  lockJoint_ = nullptr;
}

// Rebuilds everything from bodyType_ and constraints_, so it can run after a change to either.
// Dynamic with FreezeAll becomes a kinematic Box2D body, while bodyType_ still says Dynamic; other
// code recognises a frozen body by that mismatch.
void Rigidbody2D::ApplyConstraints() {
  b2Body* b = body();
  if (!b) return;
  RemoveLockJoint();
  const bool dynamic = bodyType_ == RigidbodyType2D::Dynamic;
  const bool held = dynamic && constraints_ == RigidbodyConstraints2D::FreezeAll;
  b2BodyType type = bodyType_ == RigidbodyType2D::Static ? b2_staticBody
                    : dynamic && !held                   ? b2_dynamicBody
                                                         : b2_kinematicBody;
  if (b->GetType() != type) b->SetType(type);
  if (held) {
    // A kinematic body keeps whatever velocity it has, so without this a body frozen in flight
    // would glide on.
    b->SetLinearVelocity(b2Vec2_zero);
    b->SetAngularVelocity(0);
  }
  b->SetFixedRotation(dynamic && HasFlag(constraints_, RigidbodyConstraints2D::FreezeRotation));
  if (dynamic && !held) {
    const bool x = HasFlag(constraints_, RigidbodyConstraints2D::FreezePositionX);
    const bool y = HasFlag(constraints_, RigidbodyConstraints2D::FreezePositionY);
    b2World& world = body_->world()->world();
    b2Body* anchor = body_->world()->anchorBody();
    if (x && y) {
      b2RevoluteJointDef def;
      // Pinned at the centre of mass, the body can still spin but not travel.
      def.Initialize(anchor, b, b->GetWorldCenter());
      lockJoint_ = world.CreateJoint(&def);
    } else if (x || y) {
      // Free along the one axis that is not frozen, free to turn.
      b2WheelJointDef def;
      // The axis is the direction left free: freezing X gives (0, 1), so the body slides
      // vertically. Zero stiffness and damping below remove the spring that would pull it back to
      // the starting point.
      def.Initialize(anchor, b, b->GetWorldCenter(), x ? b2Vec2(0, 1) : b2Vec2(1, 0));
      def.stiffness = 0;
      def.damping = 0;
      lockJoint_ = world.CreateJoint(&def);
      // Drops the speed along the frozen axis at once rather than leaving the joint to absorb it.
      if (x) b->SetLinearVelocity({0, b->GetLinearVelocity().y});
      else b->SetLinearVelocity({b->GetLinearVelocity().x, 0});
    }
  }
  // Comes last because SetType and SetFixedRotation make Box2D recompute the mass from the
  // fixtures, which would discard an explicit mass.
  UpdateMass();
}

// Applies the explicit mass on top of what the fixtures give. With fixtures of mass 2 and inertia
// 3, a mass_ of 6 triples the inertia to 9 and leaves the centre of mass in place.
void Rigidbody2D::UpdateMass() {
  b2Body* b = body();
  if (!b || b->GetType() != b2_dynamicBody) return;
  // Starts from the fixtures each time, so switching auto mass back on drops the explicit value.
  b->ResetMassData();
  if (useAutoMass_) return;
  b2MassData md;
  b->GetMassData(&md);
  if (FixtureMass(*b) > 0) {
    // Same shape of mass, scaled: inertia scales with the mass.
    md.I *= mass_ / md.mass;
  } else {
    // Without fixture mass there is nothing to scale and the ratio would divide by zero. The body
    // becomes a point mass at its origin, and with zero inertia torques do not turn it.
    md.center = b2Vec2_zero;
    md.I = 0;
  }
  md.mass = mass_;
  b->SetMassData(&md);
}

float Rigidbody2D::mass() const {
  if (!useAutoMass_) return mass_;
  const b2Body* b = body();
  if (!b) return 0;
  return b->GetType() == b2_dynamicBody ? b->GetMass() : FixtureMass(*b);
}

void Rigidbody2D::SetMass(float mass) {
  if (!Accept(std::isfinite(mass) && mass > 0, *this, "mass")) return;
  mass_ = mass;
  useAutoMass_ = false;
  UpdateMass();
}

// Switching to false brings back the last mass_, which is 1 unless it was set.
void Rigidbody2D::SetUseAutoMass(bool automatic) {
  useAutoMass_ = automatic;
  UpdateMass();
}

// Box2D gives inertia about the body origin, so the parallel-axis term is taken off. For mass 2, a
// centre 3 units from the origin and a Box2D value of 20, the result is 20 - 2 * 9 = 2.
float Rigidbody2D::inertia() const {
  const b2Body* b = body();
  if (!b || b->GetType() != b2_dynamicBody) return 0;
  return b->GetInertia() - b->GetMass() * b2Dot(b->GetLocalCenter(), b->GetLocalCenter());
}

void Rigidbody2D::SetGravityScale(float scale) {
  if (!Accept(std::isfinite(scale), *this, "gravity scale")) return;
  gravityScale_ = scale;
  if (b2Body* b = body()) b->SetGravityScale(scale);
}

void Rigidbody2D::SetDrag(float drag) {
  if (!Accept(std::isfinite(drag) && drag >= 0, *this, "drag")) return;
  drag_ = drag;
  if (b2Body* b = body()) b->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
  if (!Accept(std::isfinite(drag) && drag >= 0, *this, "angular drag")) return;
  angularDrag_ = drag;
  if (b2Body* b = body()) b->SetAngularDamping(drag);
}

// ---- motion ---------------------------------------------------------------------------------------

Vector2 Rigidbody2D::velocity() const {
  const b2Body* b = body();
  return b ? FromB2(b->GetLinearVelocity()) : initialVelocity_;
}

void Rigidbody2D::SetVelocity(Vector2 v) {
  if (!Accept(Finite(v), *this, "velocity")) return;
  b2Body* b = body();
  // Kept for ApplySettings to apply when the body is created. Once a body exists, initialVelocity_
  // is no longer updated.
  if (!b) {
    initialVelocity_ = v;
    return;
  }
  if (b->GetType() == b2_kinematicBody && bodyType_ == RigidbodyType2D::Dynamic) return;  // frozen
  if (HasFlag(constraints_, RigidbodyConstraints2D::FreezePositionX)) v.x = 0;
  if (HasFlag(constraints_, RigidbodyConstraints2D::FreezePositionY)) v.y = 0;
  b->SetLinearVelocity(ToB2(v));
}

float Rigidbody2D::angularVelocity() const {
  const b2Body* b = body();
  return b ? units::ToDegrees(b->GetAngularVelocity()) : initialAngularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (!Accept(std::isfinite(degreesPerSecond), *this, "angular velocity")) return;
  b2Body* b = body();
  if (!b) {
    initialAngularVelocity_ = degreesPerSecond;
    return;
  }
  if (b->GetType() == b2_kinematicBody && bodyType_ == RigidbodyType2D::Dynamic) return;
  if (HasFlag(constraints_, RigidbodyConstraints2D::FreezeRotation)) return;
  b->SetAngularVelocity(units::ToRadians(degreesPerSecond));
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
  if (!Accept(Finite(force), *this, "force")) return;
  b2Body* b = body();
  // Without a body the force is dropped, not queued.
  if (!b) return;
  if (mode == ForceMode2D::Impulse) b->ApplyLinearImpulseToCenter(ToB2(force), true);
  else b->ApplyForceToCenter(ToB2(force), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  if (!Accept(std::isfinite(torque), *this, "torque")) return;
  b2Body* b = body();
  if (!b) return;
  // Box2D: an angular impulse J adds J / I (radians per second) to the angular velocity.
  if (mode == ForceMode2D::Impulse) b->ApplyAngularImpulse(torque, true);
  else b->ApplyTorque(torque, true);
}

Vector2 Rigidbody2D::worldCenterOfMass() const {
  const b2Body* b = body();
  return b ? FromB2(b->GetWorldCenter()) : position();
}

Vector2 Rigidbody2D::position() const {
  const b2Body* b = body();
  return b ? FromB2(b->GetPosition()) : Vector2(transform().position());
}

float Rigidbody2D::rotation() const {
  const b2Body* b = body();
  return b ? units::ToDegrees(b->GetAngle()) : transform().rotation();
}

void Rigidbody2D::SetPosition(Vector2 p) {
  if (!Accept(Finite(p), *this, "position")) return;
  // The transform is written even without a body, keeping its z, so a body created later is not
  // needed for the move to show.
  transform().SetPosition({p.x, p.y, transform().position().z});
  if (b2Body* b = body()) {
    b->SetTransform(ToB2(p), b->GetAngle());
    // SetTransform does not wake a sleeping body, which would otherwise hang at the new place
    // without falling.
    b->SetAwake(true);
    body_->RememberPose();
  }
}

void Rigidbody2D::SetRotation(float degrees) {
  if (!Accept(std::isfinite(degrees), *this, "rotation")) return;
  transform().SetRotation(degrees);
  if (b2Body* b = body()) {
    b->SetTransform(b->GetPosition(), units::ToRadians(degrees));
    b->SetAwake(true);
    body_->RememberPose();
  }
}

// Only records the target. A second call before the step replaces the first.
void Rigidbody2D::MovePosition(Vector2 target) {
  if (!Accept(Finite(target), *this, "target position")) return;
  move_.position = true;
  move_.target = target;
}

void Rigidbody2D::MoveRotation(float degrees) {
  if (!Accept(std::isfinite(degrees), *this, "target rotation")) return;
  move_.rotation = true;
  move_.targetDegrees = degrees;
}

void Rigidbody2D::BeforeStep(float dt) {
  b2Body* b = body();
  if (!b || (!move_.position && !move_.rotation)) return;
  if (move_.position) {
    // Saved so AfterStep can give it back; the sweep speed is meant for one step only. For
    // example, 0.5 units to go with dt 0.02 means 25 units per second.
    move_.velocityBefore = FromB2(b->GetLinearVelocity());
    Vector2 delta = move_.target - FromB2(b->GetPosition());
    // Box2D moves a body at most b2_maxTranslation per step: a longer move is a teleport.
    if (delta.Magnitude() < 0.9f * b2_maxTranslation) b->SetLinearVelocity(ToB2(delta / dt));
    else b->SetTransform(ToB2(move_.target), b->GetAngle());
  }
  if (move_.rotation) {
    move_.angularBefore = b->GetAngularVelocity();
    // The difference is not wrapped to a full turn: going from 350 to 370 degrees turns 20 degrees
    // forward. dt must be above zero.
    b->SetAngularVelocity((units::ToRadians(move_.targetDegrees) - b->GetAngle()) / dt);
  }
  b->SetAwake(true);
}

// Restores only the velocities that BeforeStep replaced, discarding what the step did to them. The
// requests are cleared even without a body, so a stale target cannot fire later.
void Rigidbody2D::AfterStep() {
  b2Body* b = body();
  if (b && move_.position) b->SetLinearVelocity(ToB2(move_.velocityBefore));
  if (b && move_.rotation) b->SetAngularVelocity(move_.angularBefore);
  move_.position = move_.rotation = false;
}

// ---- flags ----------------------------------------------------------------------------------------

void Rigidbody2D::SetSimulated(bool simulated) {
  simulated_ = simulated;
  // Both flags must hold, as in ApplySettings; turning simulation on does not revive a disabled
  // component.
  if (b2Body* b = body()) b->SetEnabled(simulated && enabled());
}

void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode2D mode) {
  collisionDetection_ = mode;
  if (b2Body* b = body()) b->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

void Rigidbody2D::SetSleepingAllowed(bool allowed) {
  sleepingAllowed_ = allowed;
  if (b2Body* b = body()) b->SetSleepingAllowed(allowed);
}

// False without a body, so IsAwake reports true in that case.
bool Rigidbody2D::IsSleeping() const {
  const b2Body* b = body();
  return b && !b->IsAwake();
}

void Rigidbody2D::Sleep() {
  if (b2Body* b = body()) b->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
  if (b2Body* b = body()) b->SetAwake(true);
}

Status Rigidbody2D::Validate() const {
  for (float v : {mass_, gravityScale_, drag_, angularDrag_, initialVelocity_.x, initialVelocity_.y, initialAngularVelocity_})
    if (!std::isfinite(v)) return Status::Error("values must be finite numbers");
  // The range of mass_ matters only when it is in use; under auto mass a zero passes.
  if (!useAutoMass_ && !(mass_ > 0)) return Status::Error("mass must be greater than 0");
  if (drag_ < 0) return Status::Error("drag must not be negative");
  if (angularDrag_ < 0) return Status::Error("angularDrag must not be negative");
  return Status::Ok();
}

}  // namespace engine
