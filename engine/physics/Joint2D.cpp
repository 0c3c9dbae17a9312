/*
 * Manages the lifetime of the Box2D joint behind a joint component. Enabling puts the component in
 * its world's queue; TryCreate then gets both bodies, converts the anchors to body frames and lets
 * the subclass's Build make the joint. Disabling, destruction or the loss of a body drops it
 * again, and the last of these queues an enabled component for another try. queued_ keeps a
 * component from being queued twice.
 */
#include "engine/physics/Joint2D.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

Joint2D::~Joint2D() { DestroyJoint(); }

PhysicsWorld* Joint2D::World() const { return PhysicsWorld::Of(gameObject()); }

Rigidbody2D* Joint2D::attachedRigidbody() const { return GetComponent<Rigidbody2D>(); }

void Joint2D::SetConnectedBody(Rigidbody2D* body) {
  connectedBody = body;
  // Forgetting the earlier connection lets nullptr tie the joint to the world; otherwise TryCreate
  // would treat it as broken. A joint still waiting needs no Recreate, since TryCreate reads
  // connectedBody itself.
  hadConnectedBody_ = false;
  Recreate();
}

void Joint2D::OnEnable() {
  AutoConfigure();
  if (joint_ || queued_) return;
  if (PhysicsWorld* w = World()) {
    queued_ = true;
    w->QueueJoint(*this);
  }
}

void Joint2D::OnDisable() {
  DestroyJoint();
  queued_ = false;
}

void Joint2D::OnDestroy() {
  DestroyJoint();
  queued_ = false;
}

void Joint2D::DestroyJoint() {
  // OnDisable, OnDestroy and the destructor may all come here in turn; only the first call finds a
  // joint.
  if (!joint_) return;
  if (PhysicsWorld* w = World()) w->world().DestroyJoint(joint_);
  joint_ = nullptr;
}

void Joint2D::OnBodyGone() {
  DestroyJoint();
  if (isActiveAndEnabled() && !queued_)
    if (PhysicsWorld* w = World()) {
      queued_ = true;
      w->QueueJoint(*this);
    }
}

void Joint2D::Recreate() {
  if (!joint_) return;
  OnBodyGone();
}

void Joint2D::AutoConfigure() {
  if (!autoConfigureConnectedAnchor) return;
  // Example without rotation or scale: own object at (2,0) with anchor (1,0) gives world (3,0),
  // which is (-2,0) for a connected object at (5,0).
  Vector2 world = transform().TransformPoint(anchor);
  Rigidbody2D* other = connectedBody.get();
  connectedAnchor = other ? other->transform().InverseTransformPoint(world) : world;
}

bool Joint2D::TryCreate() {
  PhysicsWorld* w = World();
  if (!w || !isActiveAndEnabled()) return true;
  Rigidbody2D* own = GetComponent<Rigidbody2D>();
  if (!own) {
    log::Warning(TypeName() + " on \"" + gameObject().Path() + "\" needs a Rigidbody2D on its object");
    return true;
  }
  Rigidbody2D* other = connectedBody.get();
  if (!other && hadConnectedBody_) return true;  // its body is gone: the joint stays broken
  PhysicsBody* pa = own->EnsureBody();
  // False keeps the joint waiting for its body, while the true results around it end the wait.
  if (!pa || !pa->body()) return false;
  b2Body* ob = w->anchorBody();
  if (other) {
    // Set before the other body is known to exist, so if it dies while the joint waits, the joint
    // is not tied to the world instead.
    hadConnectedBody_ = true;
    PhysicsBody* pc = other->EnsureBody();
    if (!pc || !pc->body()) return false;
    ob = pc->body();
  }
  // Box2D requires two different bodies for a joint.
  if (ob == pa->body()) {
    log::Warning(TypeName() + " on \"" + gameObject().Path() + "\" is connected to its own body");
    return true;
  }
  // Repeated here because the objects may have moved since OnEnable.
  AutoConfigure();
  // A body frame has only position and angle, so the anchor goes through world space to include
  // whatever else the object's transform applies.
  b2Vec2 ownAnchor = pa->body()->GetLocalPoint(ToB2(transform().TransformPoint(anchor)));
  Vector2 otherWorld = other ? other->transform().TransformPoint(connectedAnchor) : connectedAnchor;
  b2Vec2 otherAnchor = ob->GetLocalPoint(ToB2(otherWorld));
  joint_ = Build(w->world(), pa->body(), ob, ownAnchor, otherAnchor);
  // PhysicsBody finds the component through this pointer when a body goes away.
  if (joint_) joint_->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
  return true;
}

namespace {
// Which end is this component's depends on Build: HingeJoint2D makes its own body B, so the ends
// must be looked up.
bool OwnIsA(b2Joint* j, const Joint2D& c) {
  Rigidbody2D* own = c.attachedRigidbody();
  return own && j->GetBodyA() == own->body();
}
}  // namespace

Vector2 Joint2D::WorldAnchorA() const {
  if (joint_) return FromB2(OwnIsA(joint_, *this) ? joint_->GetAnchorA() : joint_->GetAnchorB());
  return transform().TransformPoint(anchor);
}

Vector2 Joint2D::WorldAnchorB() const {
  if (joint_) return FromB2(OwnIsA(joint_, *this) ? joint_->GetAnchorB() : joint_->GetAnchorA());
  Rigidbody2D* other = connectedBody.get();
  return other ? other->transform().TransformPoint(connectedAnchor) : connectedAnchor;
}

Vector2 Joint2D::reactionForce() const {
  // Box2D multiplies the step's impulse by the inverse step time: at 0.02 s that is 50, so an
  // impulse of 2 reads as a force of 100.
  return joint_ ? FromB2(joint_->GetReactionForce(1.0f / Time::fixedDeltaTime())) : Vector2{};
}

float Joint2D::reactionTorque() const {
  return joint_ ? joint_->GetReactionTorque(1.0f / Time::fixedDeltaTime()) : 0.0f;
}

Status Joint2D::Validate() const {
  for (float v : {anchor.x, anchor.y, connectedAnchor.x, connectedAnchor.y})
    if (!std::isfinite(v)) return Status::Error("anchors must be finite numbers");
  return Status::Ok();
}

}  // namespace engine
