#pragma once
// The controller of the rider and scooter: the launch, wheel contacts and the trick clocks, flips
// and trick scoring, the tilt controls, the dismount and the fall out of the level.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"
#include "game/rider/JointSlot.h"

class GameManager;
class AreaBounds;

namespace engine {
class Rigidbody2D;
}

class Movement : public engine::Component {
 public:
  engine::Ref<GameManager> _gm;
  engine::Ref<AreaBounds> _ab;
  engine::Ref<engine::GameObject> Scooter;  // editor, else this object
  engine::Prefab TrickDoneText;
  engine::Prefab TrickDoneParticles;
  engine::Ref<engine::GameObject> Torso;
  engine::Ref<engine::GameObject> Head;
  engine::Ref<engine::Rigidbody2D> rb;
  engine::Ref<engine::GameObject> OverlayCanvas;
  float BoostAmount = 0;
  // The rider template's 20: in the air the whole assembly turns with an inertia of about 28.4,
  // so one impulse adds about 40 degrees a second and a held tilt keeps the spin between the cap
  // and about 195 whatever the spin at take-off (100 added 202 at once, leaving the spin anywhere
  // from 150 to 350 and a back flip taking 1.2-1.75 s).
  float TiltTorque = 0;
  float DismountBoost = 0;
  // The rider template's 1.6: grounded, 12.5 a step up to 94 degrees a second lifts the nose about
  // 28 degrees in the first half second of a held back tilt, as 25 up to 37.5 did before.
  float GroundedRotReducer = 1;
  float GroundDetectLength = 1.2f;
  bool Boosted = false;
  bool Grounded = false;
  bool Dismounted = false;
  bool TiltingRight = false;
  bool TiltingLeft = false;
  bool BodyColliding = false;
  int FrontFlipCount = 0, BackFlipCount = 0;
  float FirstDgr = 0, FlipDgr = 0, LastDgr = 0, CurrentDgr = 0;
  float WheelieTime = 0, StoppieTime = 0, AirTime = 0;
  float WheelieMin = 1.5f, StoppieMin = 1.5f, AirMin = 1.5f;
  // Tricks scored in this run by name, for the run report.
  std::map<std::string, int> TricksScored;
  engine::Ref<engine::GameObject> BackWheel, FrontWheel;
  engine::Ref<engine::Rigidbody2D> BackWheelRb, FrontWheelRb;
  std::vector<JointSlot> GripToScooter;
  engine::Ref<engine::GameObject> DismountTouchDetect, TiltLeftTouchDetect, TiltRightTouchDetect;
  // Set at the start when the level's "Tutorial" object teaches flips: the dismount and forward-tilt
  // actions are held back until that lesson or the run ends.
  bool Tutorial3Block = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnCollisionEnter2D(const engine::Collision2D&) override;
  void OnCollisionStay2D(const engine::Collision2D&) override;
  engine::Status Validate() const override;

  void Boost();
  void Dismount();
  engine::Routine FellInVoid();

  void ResetFlips();
  static float AngleDistance(float toAngle, float fromAngle);
  void CheckFlips();
  void CheckTrick(const std::string& type);
  void TrickCompleted(const std::string& text, float yOffset, int bonus);

  // The scooter's heading in degrees: 0 level and facing right, positive nose up.
  float Heading() const;
  // Whether the ground ray below a wheel hits something.
  bool WheelTouches(const engine::GameObject& wheel) const;
  // One frame's contact step for the wheels seen touching (Update runs it with the rays' answer).
  void ApplyContacts(bool backTouches, bool frontTouches, float dt);
  // One physics step of the tilt controls.
  void ApplyTilt();

 private:
  void ReadActions();
  void CheckTimed(const char* type, float clock, float minimum);
  // This object's position on the overlay canvas, in its units from its centre.
  engine::Vector2 RiderOnOverlay() const;
  // An anchored position moved so that a trick message there stays wholly on the canvas.
  engine::Vector2 OnOverlay(engine::Vector2 anchored) const;
  engine::RoutineHandle FellInVoidCo;
};
