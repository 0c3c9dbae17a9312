/*
 * Builds a small scene in a new engine, runs it for a given number of frames and returns the end
 * state as text. The ground and slope have colliders but no rigidbody, so they stay put; the cart
 * is a chassis with two wheels hung on joints. The chassis must exist before the wheels, because
 * Wheel adds its joint to the chassis object.
 */
#include "tests/engine/physics/CartSim.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"

namespace cart_sim {
namespace {
using namespace engine;

// Eight hex digits of the raw float, so 1.0f gives 3f800000. Decimal output could round away a
// difference in the last bit, and == would treat 0 and -0 as equal. memcpy reads the bits without
// breaking the aliasing rules.
std::string Bits(float f) {
  unsigned u;
  std::memcpy(&u, &f, sizeof u);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", u);
  return buf;
}

// The anchor is in chassis space and should match the wheel's position: 1.8 - 1.0 = 0.8.
Rigidbody2D* Wheel(Engine& e, const char* name, Vector2 at, Rigidbody2D* chassis, Vector2 anchor) {
  GameObject* w = e.CreateObject(name);
  w->transform.localPosition = at;
  auto* rb = w->AddComponent<Rigidbody2D>();
  rb->SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
  w->AddComponent<CircleCollider2D>()->SetRadius(0.7f);
  auto* j = chassis->gameObject().AddComponent<WheelJoint2D>();
  j->connectedBody = rb;
  j->anchor = anchor;
  j->frequency = 4;
  return rb;
}
}  // namespace

std::string Run(int steps) {
  Engine engine;
  engine.AddModule(std::make_unique<PhysicsModule>());
  GameObject* ground = engine.CreateObject("Ground");
  ground->transform.localPosition = {40, -0.5f};
  ground->AddComponent<BoxCollider2D>()->SetSize({120, 1});
  GameObject* slope = engine.CreateObject("Slope");
  slope->AddComponent<PolygonCollider2D>()->SetPath({{6, 0}, {16, 0}, {16, 3}});

  GameObject* body = engine.CreateObject("Cart");
  body->transform.localPosition = {0, 1.8f};
  auto* chassis = body->AddComponent<Rigidbody2D>();
  chassis->SetGravityScale(3);
  body->AddComponent<BoxCollider2D>()->SetSize({3.5f, 0.6f});
  Rigidbody2D* back = Wheel(engine, "Back", {-1.4f, 0.8f}, chassis, {-1.4f, -1.0f});
  Rigidbody2D* front = Wheel(engine, "Front", {1.4f, 0.8f}, chassis, {1.4f, -1.0f});
  // All three parts start at the same speed, so the joints are not strained at launch.
  chassis->SetVelocity({22, 0});
  back->SetVelocity({22, 0});
  front->SetVelocity({22, 0});
  // A constant frame time instead of the clock keeps runs repeatable.
  for (int i = 0; i < steps; ++i) engine.RunFrame(1.0 / 60);

  std::string out;
  for (Rigidbody2D* rb : {chassis, back, front})
    out += Bits(rb->position().x) + " " + Bits(rb->position().y) + " " + Bits(rb->rotation()) + " " +
           Bits(rb->velocity().x) + " " + Bits(rb->velocity().y) + " " + Bits(rb->angularVelocity()) + "\n";
  return out;
}

}  // namespace cart_sim
