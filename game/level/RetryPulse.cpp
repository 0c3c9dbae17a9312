#include "game/level/RetryPulse.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "game/core/GameManager.h"
#include "game/rider/Movement.h"

using namespace engine;

namespace {
constexpr float kPulsePeriod = 0.8f;  // seconds per beat: quick enough to catch the eye
constexpr float kPulseGrowth = 0.15f;  // the button grows by up to 15 % on each beat
}  // namespace

Status RetryPulse::Validate() const {
  if (!(StuckSeconds > 0)) return Status::Error("StuckSeconds must be greater than 0");
  if (!(StillDistance >= 0)) return Status::Error("StillDistance must not be negative");
  return Status::Ok();
}

void RetryPulse::Start() { _gm = GameManager::gm; }

void RetryPulse::Settle() {
  watching_ = false;
  if (Pulsing) transform().localScale = {1, 1, 1};
  Pulsing = false;
}

void RetryPulse::Update() {
  Movement* rider = _gm ? _gm->_m.get() : nullptr;
  if (!rider || _gm->LevelState != "playing") return Settle();
  // The torso tells where the rider is, on the scooter or thrown off it.
  GameObject* body = rider->Torso ? rider->Torso.get() : &rider->gameObject();
  Vector2 at = body->transform.position();
  float now = Time::time();
  if (!watching_ || Vector2::Distance(at, watched_) > StillDistance) {
    watched_ = at;
    stillSince_ = now;
    watching_ = true;
    if (Pulsing) transform().localScale = {1, 1, 1};
    Pulsing = false;
    return;
  }
  if (now - stillSince_ < StuckSeconds) return;
  Pulsing = true;
  float beat = std::abs(std::sin((now - stillSince_ - StuckSeconds) * 3.14159265f / kPulsePeriod));
  float s = 1 + kPulseGrowth * beat;
  transform().localScale = {s, s, 1};
}

ENGINE_REGISTER_COMPONENT(RetryPulse, [](FieldTable<RetryPulse>& t) {
  t.Field("StuckSeconds", &RetryPulse::StuckSeconds).Field("StillDistance", &RetryPulse::StillDistance);
});
