/*
 * Runs two routines beside the trigger callbacks: one releases the body when the level starts
 * playing, the other polls the position until the ball is out of bounds. Enter and stay triggers
 * share one handler, and AlreadyHit lets only the first rider contact through.
 */
#include "game/rider/Ball.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/core/GameManager.h"
#include "game/level/AreaBounds.h"
#include "game/rider/JointBreak.h"

using namespace engine;

void Ball::Awake() {
  rb = GetComponent<Rigidbody2D>();
  if (ActivateOnPlay && rb) rb->FreezeAll();
  StartRoutine(WaitForPlay());
}

Routine Ball::WaitForPlay() {
  co_await WaitUntil{[] { return static_cast<bool>(GameManager::gm); }};
  co_await WaitUntil{[] { return GameManager::gm && GameManager::gm->LevelState == "playing"; }};
  if (rb) rb->ClearConstraints();
}

void Ball::Start() {
  _gm = GameManager::gm;
  if (GameObject* level = Engine::Get().FindWithTag("LevelManager")) _ab = level->GetComponent<AreaBounds>();
  StartRoutine(CheckTheBounds());
}

Routine Ball::CheckTheBounds() {
  while (true) {
    co_await WaitForSeconds{kBoundsCheckPeriod};
    if (_ab && !_ab->CheckIfInBounds(transform().position())) {
      // Returning here schedules the removal once. A ball that leaves just after a check is
      // noticed about 3 seconds later and goes 2 seconds after that.
      Engine::Get().Destroy(&gameObject(), kOutsideLifetime);
      co_return;
    }
  }
}

void Ball::OnTriggerEnter2D(Collider2D& other) { HitRider(other); }
void Ball::OnTriggerStay2D(Collider2D& other) { HitRider(other); }

void Ball::HitRider(Collider2D& other) {
  if (AlreadyHit || !other.gameObject().CompareTag("Player")) return;
  if (auto* joint = other.gameObject().GetComponent<JointBreak>()) joint->Break = true;
  // Set even when the part has no JointBreak, so that touch still uses up the hit.
  AlreadyHit = true;
}

ENGINE_REGISTER_COMPONENT(Ball, [](FieldTable<Ball>& t) { t.Field("ActivateOnPlay", &Ball::ActivateOnPlay); });
