/*
 * Watches one joint of a rider part and breaks it when its anchors are pulled too far apart or a
 * break is requested. Start enters the joint in SignalTo's list; Update then measures the gap
 * while the level is playing, sets the flags and runs JointBroke. That destroys the joint, spawns
 * the blood and breaks the dependent joints, and Check passes the news to SignalTo.
 */
#include "game/rider/JointBreak.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Renderer2D.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/rider/WhenJointsBreak.h"

using namespace engine;

namespace {
// A part set free tumbles to rest instead of rolling on: a head struck off at 20 u/s on flat ground
// rolled on at 15 u/s for as long as the ground lasted (and reached the chest as fast as a ridden
// scooter); with this drag it comes to rest 18 units on. Stronger drag gains nothing there:
// the rest is its flight and slide.
constexpr float kLoosePartAngularDrag = 10.0f;  // 1/s

// Upper limbs whose lower limb hangs on them.
constexpr std::pair<const char*, const char*> kLowerOf[] = {
    {"pTopArm1", "pBottomArm1"}, {"pTopArm2", "pBottomArm2"}, {"pTopLeg1", "pBottomLeg1"}, {"pTopLeg2", "pBottomLeg2"}};

GameObject* Sibling(const GameObject& self, const std::string& name) {
  GameObject* parent = self.parent();
  return parent ? parent->FindChild(name) : nullptr;
}
}  // namespace

void BloodParticles::Fields(FieldTable<BloodParticles>& t) {
  t.Field("SpawnPos", &BloodParticles::SpawnPos)
      .Field("SpawnRot", &BloodParticles::SpawnRot)
      .Field("ParticlesScale", &BloodParticles::ParticlesScale)
      .Field("SortOrder", &BloodParticles::SortOrder)
      .Field("Parent", &BloodParticles::Parent);
}

Status JointBreak::Validate() const {
  // Written as a negated comparison so that NaN is rejected along with negative values.
  if (!(BreakDist >= 0)) return Status::Error("BreakDist must not be negative");
  return Status::Ok();
}

void JointBreak::Awake() {
  for (JointSlot& slot : BreakTheseObjects) slot.Bind();
}

void JointBreak::Start() {
  _gm = GameManager::gm;
  if (SignalTo && Joint) SignalTo->ActiveJoints.push_back(Joint.get());
}

// Without a joint the gap is 0, which can never exceed a valid BreakDist.
float JointBreak::Gap() const { return Joint ? Vector2::Distance(Joint->WorldAnchorA(), Joint->WorldAnchorB()) : 0.0f; }

void JointBreak::Update() {
  if (!_gm || _gm->LevelState != "playing" || !Joint || Broke) return;
  // The limit itself still holds: with BreakDist 0.5, a gap of 0.5 stays joined and 0.6 breaks.
  // Break forces it at any gap.
  if (!(Gap() > BreakDist) && !Break) return;
  // Broke stops later updates from breaking the part twice. The lower limb below gets only
  // Detached: when pTopArm1 goes, pBottomArm1 comes off with it, but its own joint can still break
  // later.
  Detached = Broke = true;
  for (auto [upper, lower] : kLowerOf)
    if (gameObject().name == upper)
      if (GameObject* l = Sibling(gameObject(), lower))
        if (auto* jb = l->GetComponent<JointBreak>()) jb->Detached = true;
  JointBroke();
}

void JointBreak::JointBroke() {
  Engine& engine = Engine::Get();
  if (Joint) {
    engine.Destroy(Joint.get());
    Check(Joint.get(), {});
  }
  if (auto* body = GetComponent<Rigidbody2D>()) body->SetAngularDrag(kLoosePartAngularDrag);
  if (_gm && _gm->_som) _gm->_som->PlayCrackSfx(1);
  if (ParticlesPrefab.valid())
    for (const BloodParticles& p : Particles) {
      GameObject* parent = p.Parent ? p.Parent.get() : &gameObject();
      GameObject* blood = Instantiate(ParticlesPrefab, {}, 0, parent);
      if (!blood) continue;
      blood->name = "BloodParticles";
      // Position, rotation and scale are set after parenting, so they are relative to the chosen
      // parent; only the z of SpawnRot is used.
      blood->transform.localPosition = {p.SpawnPos.x, p.SpawnPos.y, 0};
      blood->transform.localRotation = p.SpawnRot.z;
      blood->transform.localScale = {p.ParticlesScale, p.ParticlesScale, p.ParticlesScale};
      if (auto* r = blood->GetComponent<Renderer2D>()) r->sortingOrder = p.SortOrder;
    }
  for (JointSlot& slot : BreakTheseObjects) {
    // A slot's joint may already be gone, for instance broken earlier by its own part.
    if (!slot.joint) continue;
    if (GameObject* sibling = Sibling(gameObject(), slot.joint->gameObject().name))
      if (auto* jb = sibling->GetComponent<JointBreak>()) jb->Check(nullptr, sibling->GetComponents<HingeJoint2D>());
    engine.Destroy(slot.joint.get());
  }
}

// Callers name either one joint or, with a null first argument, a list of candidates; SignalTo
// hears of it only if this part's own joint is among them.
void JointBreak::Check(const Joint2D* joint, const std::vector<HingeJoint2D*>& joints) {
  if (!SignalTo || !Joint) return;
  bool mine = joint ? joint == Joint.get() : std::find(joints.begin(), joints.end(), Joint.get()) != joints.end();
  if (mine) SignalTo->Check(Joint.get());
}

ENGINE_REGISTER_COMPONENT(JointBreak, [](FieldTable<JointBreak>& t) {
  t.Field("Joint", &JointBreak::Joint, kRequired)
      .Field("SignalTo", &JointBreak::SignalTo)
      .Field("ParticlesPrefab", &JointBreak::ParticlesPrefab)
      .Field("Particles", &JointBreak::Particles)
      .Field("BreakTheseObjects", &JointBreak::BreakTheseObjects)
      .Field("BreakDist", &JointBreak::BreakDist);
});
