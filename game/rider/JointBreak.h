#pragma once
// A breakable rider joint: it gives way when its two anchors drift more than BreakDist apart, or when
// a limb sensor asked for it, and then bleeds, cracks, takes listed joints with it and tells its
// watcher.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "game/rider/JointSlot.h"

class GameManager;
class WhenJointsBreak;

namespace engine {
class HingeJoint2D;
class Joint2D;
}

// One blood effect placed when the joint breaks.
struct BloodParticles {
  engine::Vector2 SpawnPos;
  engine::Vector3 SpawnRot;
  float ParticlesScale = 1;
  int SortOrder = 0;
  engine::Ref<engine::GameObject> Parent;  // empty: the part that owns the JointBreak
  static void Fields(engine::FieldTable<BloodParticles>& t);
};

class JointBreak : public engine::Component {
 public:
  engine::Ref<GameManager> _gm;
  engine::Ref<engine::HingeJoint2D> Joint;
  engine::Ref<WhenJointsBreak> SignalTo;
  engine::Prefab ParticlesPrefab;
  std::vector<BloodParticles> Particles;
  std::vector<JointSlot> BreakTheseObjects;
  float BreakDist = 0.5f;
  bool Broke = false;
  bool Break = false;
  bool Detached = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  engine::Status Validate() const override;

  // How far the joint's two anchors are apart, in world units.
  float Gap() const;
  void JointBroke();
  // Tells the watcher when `joint` is this part's joint, or (no joint given) when `joints` holds it.
  void Check(const engine::Joint2D* joint, const std::vector<engine::HingeJoint2D*>& joints);
};
