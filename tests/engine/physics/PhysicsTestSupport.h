/*
 * Gives a test a live engine with physics installed, ready-made bodies to put in it, and a
 * component that turns contact callbacks into text. Objects are created straight in the engine and
 * take effect as frames run, so a test builds its world first, calls Step, then reads transforms
 * or the recorded log.
 */
#pragma once
// A small engine with the physics module, and a component that records contact callbacks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody2D.h"

namespace physics_test {

using namespace engine;

class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() {
    auto m = std::make_unique<PhysicsModule>();
    // Taken before the move, which leaves m empty. The engine owns the module, so this pointer is
    // good only while engine lives.
    module = m.get();
    engine.AddModule(std::move(m));
  }
  // One frame of one fixed step.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.RunFrame(Time::kFixedDeltaTime);
  }
  // The defaults put the top surface at y = 0, from x = -20 to 20: centre -0.5 plus half the
  // height of 1. It gets no Rigidbody2D.
  GameObject* Ground(Vector2 center = {0, -0.5f}, Vector2 size = {40, 1}, int layer = 0) {
    GameObject* g = engine.CreateObject("Ground");
    g->layer = layer;
    g->transform.localPosition = center;
    g->AddComponent<BoxCollider2D>()->SetSize(size);
    return g;
  }
  // A box of the default size at rest on the default ground has its centre at y = 0.5.
  GameObject* DynamicBox(const std::string& name, Vector2 at, Vector2 size = {1, 1}, int layer = 0) {
    GameObject* o = engine.CreateObject(name);
    o->layer = layer;
    o->transform.localPosition = at;
    o->AddComponent<Rigidbody2D>();
    o->AddComponent<BoxCollider2D>()->SetSize(size);
    return o;
  }

  Engine engine;
  PhysicsModule* module = nullptr;
};

// Writes "Enter:Other", "Stay:Other", "Exit:Other" (prefixed "T" for triggers) to a shared log.
class ContactRecorder : public Component {
 public:
  // Borrowed from the test. While it is null no text is written, though enters still fills.
  std::vector<std::string>* log = nullptr;
  std::vector<Collision2D> enters;
  void OnTriggerEnter2D(Collider2D& o) override { Add("TEnter", o); }
  void OnTriggerStay2D(Collider2D& o) override { Add("TStay", o); }
  void OnTriggerExit2D(Collider2D& o) override { Add("TExit", o); }
  void OnCollisionEnter2D(const Collision2D& c) override {
    enters.push_back(c);
    Add("Enter", *c.collider);
  }
  void OnCollisionStay2D(const Collision2D& c) override { Add("Stay", *c.collider); }
  void OnCollisionExit2D(const Collision2D& c) override { Add("Exit", *c.collider); }

 private:
  // A recorder on "Ball" that starts touching "Ground" writes "Ball Enter:Ground".
  void Add(const char* what, Collider2D& other) {
    if (log) log->push_back(gameObject().name + " " + what + ":" + other.gameObject().name);
  }
};

}  // namespace physics_test
