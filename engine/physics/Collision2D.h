#pragma once
// What a collision callback receives. Pointers are valid during the callback only; keep Refs to
// what must outlive it.
#include <array>
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class GameObject;

struct ContactPoint2D {
  Vector2 point;
  // Points from the other collider towards this one: the direction this side is pushed.
  Vector2 normal;
};

struct Collision2D {
  Collider2D* collider = nullptr;         // the other side's collider
  Collider2D* otherCollider = nullptr;    // this side's collider
  Rigidbody2D* rigidbody = nullptr;       // the other side's body (nullptr: a collider without one)
  Rigidbody2D* otherRigidbody = nullptr;  // this side's body
  GameObject* gameObject = nullptr;       // the other side's object
  // Velocity of the other side relative to this side at the contact point. For Enter it is taken
  // when the contact begins, before the solver separates the two; for Stay it is the current one.
  Vector2 relativeVelocity;
  // Where the two touch: up to two points (none on Exit).
  int contactCount = 0;
  std::array<ContactPoint2D, 2> contacts;
  const ContactPoint2D& GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
  // Same number on both sides and on every Enter/Stay/Exit of one touch.
  std::uint64_t contactId = 0;
};

}  // namespace engine
