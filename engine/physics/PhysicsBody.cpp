/*
 * Ties one Box2D body to a game object and carries poses both ways between them. pose_ and
 * poseDegrees_ hold the last exchanged pose: PullFromTransform moves the body only when the object
 * has left that pose, and PushToTransform updates it with each write. Teardown has two paths: with
 * a live world the destructor releases joints, colliders and body in that order, while after
 * WorldGone it touches no Box2D pointer.
 */
#include "engine/physics/PhysicsBody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Units.h"

namespace engine {

PhysicsBody::PhysicsBody(PhysicsWorld& world, GameObject& object, Rigidbody2D* rigidbody)
    : world_(&world), object_(object), rigidbody_(rigidbody) {
  // Counts ancestors: 0 for a root object, 2 for a grandchild.
  for (GameObject* p = object.parent(); p; p = p->parent()) ++depth_;
  b2BodyDef def;
  def.type = b2_staticBody;
  Vector3 p = object.transform.position();
  def.position = {p.x, p.y};
  def.angle = units::ToRadians(object.transform.rotation());
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  body_ = world.world().CreateBody(&def);
  RememberPose();
  world.AddBody(*this);
}

PhysicsBody::~PhysicsBody() {
  if (!world_) {
    for (Collider2D* c : colliders_) c->body_ = nullptr;
    return;
  }
  // Joints go before their bodies; colliders drop their fixtures before the body takes them.
  for (b2JointEdge* e = body_->GetJointList(); e;) {
    // OnBodyGone destroys the joint and the edge stored inside it, so the next pointer must be
    // read first.
    b2JointEdge* next = e->next;
    if (auto* j = reinterpret_cast<Joint2D*>(e->joint->GetUserData().pointer)) j->OnBodyGone();
    e = next;
  }
  // Walks a copy, so the loop holds even if a collider leaves colliders_ during Detach.
  for (Collider2D* c : std::vector<Collider2D*>(colliders_)) c->Detach();
  world_->RemoveBody(*this);
  world_->world().DestroyBody(body_);
}

void PhysicsBody::AddCollider(Collider2D& c) {
  if (std::find(colliders_.begin(), colliders_.end(), &c) == colliders_.end()) colliders_.push_back(&c);
}

void PhysicsBody::RemoveCollider(Collider2D& c) { std::erase(colliders_, &c); }

namespace {
// Writing a pose under a parent and reading it back differs by rounding; a move by code is larger.
bool Same(float a, float b) { return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(b)); }
}  // namespace

void PhysicsBody::PullFromTransform() {
  Vector3 p = object_.transform.position();
  float deg = object_.transform.rotation();
  // The tolerance is 0.00001 for values up to 1 and grows to 0.01 at 1000. A smaller move leaves
  // pose_ as it was, so slow drift adds up until it passes the tolerance.
  if (!Same(p.x, pose_.x) || !Same(p.y, pose_.y) || !Same(deg, poseDegrees_)) {
    body_->SetTransform({p.x, p.y}, units::ToRadians(deg));
    // SetTransform does not wake a sleeping body, which would otherwise hang at its new place.
    body_->SetAwake(true);
    pose_ = p;
    poseDegrees_ = deg;
  }
  for (Collider2D* c : colliders_) c->RefreshIfMoved();
}

void PhysicsBody::PushToTransform() {
  if (body_->GetType() == b2_staticBody || !body_->IsEnabled() || !body_->IsAwake()) return;
  const b2Vec2& p = body_->GetPosition();
  // Recorded along with the write so the next PullFromTransform does not take the simulation's own
  // move for one by code.
  pose_ = {p.x, p.y};
  poseDegrees_ = units::ToDegrees(body_->GetAngle());
  Transform& t = object_.transform;
  if (!object_.parent()) {
    t.localPosition = {p.x, p.y, t.localPosition.z};
    t.localRotation = poseDegrees_;
  } else {
    t.SetPosition({p.x, p.y, t.localPosition.z});
    t.SetRotation(poseDegrees_);
  }
}

void PhysicsBody::RememberPose() {
  pose_ = object_.transform.position();
  poseDegrees_ = object_.transform.rotation();
}

void PhysicsBody::WorldGone() {
  // The Box2D world frees its fixtures and joints itself, so pointers are only dropped here. With
  // joint_ null, a later DestroyJoint returns at once.
  for (Collider2D* c : colliders_) c->fixtures_.clear();
  for (b2JointEdge* e = body_->GetJointList(); e; e = e->next)
    if (auto* j = reinterpret_cast<Joint2D*>(e->joint->GetUserData().pointer)) j->joint_ = nullptr;
  world_ = nullptr;
  body_ = nullptr;
}

}  // namespace engine
