/*
 * Two triggers lead to Break: the joint's gap, polled each frame during play, and contact reported
 * by the sensor. Broke is the shared latch that lets either one act only once. Awake binds the
 * joint slot before Update measures it.
 */
#include "game/rider/WheelBreak.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"

using namespace engine;

namespace {
constexpr std::string_view kSuffix = "JointCollider";
}

// Written as a negated comparison so that NaN is rejected along with negative values.
Status WheelBreak::Validate() const {
  if (!(BreakDist >= 0)) return Status::Error("BreakDist must not be negative");
  return Status::Ok();
}

void WheelBreak::Awake() { Joint.Bind(); }
void WheelBreak::Start() { _gm = GameManager::gm; }

// A missing joint reads as gap 0, which can't exceed a valid BreakDist.
float WheelBreak::Gap() const {
  return Joint.joint ? Vector2::Distance(Joint.joint->WorldAnchorA(), Joint.joint->WorldAnchorB()) : 0.0f;
}

void WheelBreak::Update() {
  if (!_gm || _gm->LevelState != "playing" || !Joint.joint || Broke) return;
  if (Gap() > BreakDist) Break();
}

void WheelBreak::OnTriggerEnter2D(Collider2D& other) {
  // The tag is tested before the layer, so spikes don't take the wheel off even when they sit on a
  // matching layer.
  if (Broke || other.gameObject().CompareTag("Spikes")) return;
  int layer = other.gameObject().layer;
  if (layer == layers::kCollidable || layer == layers::kLine) Break();
}

void WheelBreak::Break() {
  Broke = true;
  if (Joint.joint) Engine::Get().Destroy(Joint.joint.get());
  const std::string& name = gameObject().name;
  // "BackWheelJointCollider" loses its suffix and leaves "BackWheel", the sibling to look up; a
  // name without the suffix is used whole.
  std::string wheelName = name.ends_with(kSuffix) ? name.substr(0, name.size() - kSuffix.size()) : name;
  if (GameObject* parent = gameObject().parent())
    if (GameObject* wheel = parent->FindChild(wheelName))
      if (auto* body = wheel->GetComponent<Rigidbody2D>()) body->SetMass(0.5f);
  GameManager* gm = GameManager::gm.get();
  if (gm && gm->_som) gm->_som->PlaySfx("BumpSFX1");
}

ENGINE_REGISTER_COMPONENT(WheelBreak, [](FieldTable<WheelBreak>& t) {
  t.Field("Joint", &WheelBreak::Joint, kRequired).Field("BreakDist", &WheelBreak::BreakDist);
});
