/*
 * Runs a ride from launch to fall. Update casts a ray below each wheel, reads the controls and
 * hands the contacts to ApplyContacts, which runs the wheelie, stoppie and air clocks and sums up
 * flips. A finished trick goes to CheckTrick, which works out its bonus and text, and on to
 * TrickCompleted, which adds the score and shows the message. FixedUpdate applies the tilt from
 * flags that ReadActions sets. Once Dismounted is set, tilting and trick scoring stop; leaving the
 * level's bounds forces a dismount and, two seconds later, a restart if the level is still being
 * played.
 */
#include "game/rider/Movement.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"
#include "game/level/AreaBounds.h"
#include "game/level/LevelManager.h"
#include "game/level/Tutorial.h"
#include "game/progress/Catalogues.h"
#include "game/progress/StoredKeys.h"
#include "game/rider/JointBreak.h"
#include "game/rider/TrickScoring.h"

using namespace engine;

namespace {
constexpr float kSpinLimit = 150.0f;  // degrees per second
// Half the trick message's size (the template's 640 x 80) in canvas units: kept inside the canvas.
constexpr float kMessageHalfWidth = 320, kMessageHalfHeight = 40;

bool IsActive(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }

void Hide(GameObject* o) {
  if (o) o->SetActive(false);
}

SoundManager* Sounds() { return GameManager::gm ? GameManager::gm->_som.get() : nullptr; }
}  // namespace

Status Movement::Validate() const {
  if (GroundedRotReducer == 0) return Status::Error("GroundedRotReducer must not be 0 (it divides the tilt)");
  if (!(GroundDetectLength > 0)) return Status::Error("GroundDetectLength must be greater than 0");
  return Status::Ok();
}

void Movement::Awake() {
  if (!Scooter) Scooter = &gameObject();
  rb = Scooter->GetComponent<Rigidbody2D>();
  OverlayCanvas = Engine::Get().Find("OverlayCanvas");
  if (GameObject* parent = gameObject().parent())
    if (GameObject* player = parent->FindChild("Player")) {
      Torso = player->FindChild("pTORSO");
      Head = player->FindChild("pHead");
    }
  BackWheel = gameObject().Find("Sprite/BackWheel");
  FrontWheel = gameObject().Find("Sprite/FrontWheel");
  if (BackWheel) BackWheelRb = BackWheel->GetComponent<Rigidbody2D>();
  if (FrontWheel) FrontWheelRb = FrontWheel->GetComponent<Rigidbody2D>();
  for (JointSlot& grip : GripToScooter) grip.Bind();
}

void Movement::Start() {
  _gm = GameManager::gm;
  if (!_gm) return;
  if (LevelManager* lm = _gm->_lm.get()) {
    _ab = lm->GetComponent<AreaBounds>();
    // Outside the final level, the scooter's catalogue Speed is added to the level's Boost: a
    // Boost of 30 and a Speed of 5 launch at 35. A negative index adds nothing.
    BoostAmount = lm->Boost;
    if (!lm->FinalLevel) {
      int i = Scooters::GetScooterIndexByName(lm->Scooter);
      if (i >= 0) BoostAmount += static_cast<float>(Scooters::ScootersInfo()[static_cast<size_t>(i)].Speed);
    }
  }
  if (GameObject* lesson = Engine::Get().Find("Tutorial"))
    if (Tutorial* t = lesson->GetComponent<Tutorial>()) Tutorial3Block = t->TutorialPart == 3;
  if (_gm->GameplayCanvas) {
    DismountTouchDetect = _gm->GameplayCanvas->Find("Dismount/TouchDetect");
    TiltLeftTouchDetect = _gm->GameplayCanvas->Find("RotateLeft/TouchDetect");
    TiltRightTouchDetect = _gm->GameplayCanvas->Find("RotateRight/TouchDetect");
  }
}

void Movement::Boost() {
  if (Boosted) return;
  // The launch follows the scooter's own right axis, so on a slope it runs along the slope.
  // Scooter is used without a test, so Boost must come after Awake, which fills it.
  Vector2 launch = Scooter->transform.right() * BoostAmount;
  if (rb) rb->SetVelocity(launch);
  // The whole assembly leaves together. Launched alone, the scooter shares its speed with the
  // rider and wheels (measured on flat ground: 25 u/s settles at 9.9, 57 at 22.7), so the rides
  // of 35-40 u/s the levels need would take launches at Box2D's cap of 2 units per 0.02 s step
  // (100 u/s), where the launch is clipped; launched together the level's Boost is the ride speed.
  auto carry = [&launch](GameObject* o) {
    if (!o) return;
    for (Rigidbody2D* body : o->GetComponentsInChildren<Rigidbody2D>()) body->SetVelocity(launch);
  };
  // Torso was found under the Player object, so its parent leads to the bodies of the other rider
  // parts as well.
  if (Torso) carry(Torso->parent());
  carry(BackWheel.get());
  carry(FrontWheel.get());
  Boosted = true;
}

float Movement::Heading() const {
  Vector2 r = Scooter ? Scooter->transform.right() : transform().right();
  // The factor turns radians into degrees. A right axis of (0, 1) gives 90. The result jumps
  // between 180 and -180, so turns are measured through AngleDistance and not by plain
  // subtraction.
  return std::atan2(r.y, r.x) * 57.29578f;
}

bool Movement::WheelTouches(const GameObject& wheel) const {
  // The player layer is masked out so that colliders on it are not taken for ground.
  unsigned mask = layers::kAll & ~layers::Mask(layers::kPlayer) & ~layers::Mask(layers::kIgnoreRaycast);
  // Down is this object's own, not the world's: when it is upside down the ray points at the sky,
  // and ground below does not count as a wheel contact.
  Vector2 down = -transform().up();
  return static_cast<bool>(Physics2D::Raycast(wheel.transform.position(), down, GroundDetectLength, mask));
}

void Movement::Update() {
  // Contacts and clocks keep running after the level is completed, whereas FixedUpdate stops the
  // tilt as soon as the state leaves "playing".
  if (!_gm || (_gm->LevelState != "playing" && _gm->LevelState != "completed")) return;
  bool back = BackWheel && WheelTouches(*BackWheel);
  bool front = FrontWheel && WheelTouches(*FrontWheel);
  ReadActions();
  // Cleared before ApplyContacts adds this frame's time, so while the body touches something a
  // clock holds one frame at most and does not build up to a trick.
  if (BodyColliding) WheelieTime = StoppieTime = AirTime = 0;
  ApplyContacts(back, front, Time::deltaTime());
  // The head can stay out of bounds for many frames; the handle keeps a second fall from starting
  // while the first is waiting.
  if (_ab && Head && !_ab->CheckIfInBounds(Head->transform.position()) && !FellInVoidCo)
    FellInVoidCo = StartRoutine(FellInVoid());
}

void Movement::ReadActions() {
  Input& in = Engine::Get().input();
  if (!Tutorial3Block) {
    if (in.GetActionDown("Dismount") && IsActive(DismountTouchDetect)) Dismount();
    // A press needs its touch area to be active but a release does not, so a tilt still ends if
    // its button was hidden while held.
    if (in.GetActionDown("TiltRight") && IsActive(TiltRightTouchDetect)) TiltingRight = true;
    else if (in.GetActionUp("TiltRight")) TiltingRight = false;
  }
  if (in.GetActionDown("TiltLeft") && IsActive(TiltLeftTouchDetect)) TiltingLeft = true;
  else if (in.GetActionUp("TiltLeft")) TiltingLeft = false;
}

void Movement::CheckTimed(const char* type, float clock, float minimum) {
  // The clock must pass the minimum: with 1.5, a clock of exactly 1.5 scores nothing and 1.6
  // scores.
  if (clock > minimum && !Dismounted) CheckTrick(type);
}

// The pair of contacts picks the state: the back wheel alone runs the wheelie clock, the front
// alone the stoppie clock, neither the air clock, and both together stop all three. A clock is
// checked when the contacts change to a state that ends it. For example, after 2 seconds in the
// air, landing on the back wheel scores the air time, since 2 is more than 1.5, and starts a
// wheelie.
void Movement::ApplyContacts(bool backTouches, bool frontTouches, float dt) {
  // A wheel on the ground gets no angular drag and rolls freely; one in the air gets 1, which
  // slows its spin.
  auto drags = [this](float back, float front) {
    if (BackWheelRb) BackWheelRb->SetAngularDrag(back);
    if (FrontWheelRb) FrontWheelRb->SetAngularDrag(front);
  };
  if (backTouches && frontTouches) {
    // Touching down drops an unfinished flip, so a turn cannot be gathered over two jumps.
    ResetFlips();
    CheckTimed(tricks::kAirTime, AirTime, AirMin);
    CheckTimed(tricks::kWheelie, WheelieTime, WheelieMin);
    CheckTimed(tricks::kStoppie, StoppieTime, StoppieMin);
    // Zeroed only after the checks, because CheckTrick reads the clocks again to work out the
    // bonus.
    WheelieTime = StoppieTime = AirTime = 0;
    drags(0, 0);
  } else if (backTouches) {
    Grounded = true;
    WheelieTime += dt;
    ResetFlips();
    CheckTimed(tricks::kAirTime, AirTime, AirMin);
    CheckTimed(tricks::kStoppie, StoppieTime, StoppieMin);
    StoppieTime = AirTime = 0;
    drags(0, 1);
  } else if (frontTouches) {
    Grounded = true;
    StoppieTime += dt;
    ResetFlips();
    CheckTimed(tricks::kAirTime, AirTime, AirMin);
    CheckTimed(tricks::kWheelie, WheelieTime, WheelieMin);
    WheelieTime = AirTime = 0;
    drags(1, 0);
  } else if (!Dismounted) {
    Grounded = false;
    AirTime += dt;
    // The stored total grows on each airborne frame, so jumps too short to score count towards it
    // too.
    PlayerPrefs::SetFloat(StoredKeys::kTotalAirTime, PlayerPrefs::GetFloat(StoredKeys::kTotalAirTime) + dt);
    CheckFlips();
    drags(1, 1);
  }
}

void Movement::FixedUpdate() {
  if (!_gm || _gm->LevelState != "playing" || Dismounted) return;
  ApplyTilt();
}

void Movement::ApplyTilt() {
  if (!rb) return;
  // On the ground both the speed limit and the torque are divided by GroundedRotReducer: with 3,
  // the limit falls from 150 to 50 degrees per second.
  float limit = Grounded ? kSpinLimit / GroundedRotReducer : kSpinLimit;
  float torque = Grounded ? TiltTorque / GroundedRotReducer : TiltTorque;
  // Positive angular velocity is counterclockwise, so tilting right pushes towards negative
  // values. The limit is tested only in the direction of the push, so a fast spin can still be
  // braked with the opposite tilt.
  if (TiltingRight && rb->angularVelocity() > -limit) rb->AddTorque(-torque, ForceMode2D::Impulse);
  if (TiltingLeft && rb->angularVelocity() < limit) rb->AddTorque(torque, ForceMode2D::Impulse);
}

// A contact on this object restarts the air clock even when neither wheel ray hits anything, for
// example when it lands on its side.
void Movement::OnCollisionEnter2D(const Collision2D&) { AirTime = 0; }
void Movement::OnCollisionStay2D(const Collision2D&) { AirTime = 0; }

// ---- dismount ----------------------------------------------------------------------------------

void Movement::Dismount() {
  if (Dismounted) return;
  Dismounted = true;
  if (SoundManager* s = Sounds()) {
    s->PlaySfx("BumpSFX1");
    for (int n = 0; n < 3; ++n) s->ResetBumpSFX(0.2f, n);
  }
  // These joints hold the rider to the scooter, so destroying them lets the two part.
  for (JointSlot& grip : GripToScooter)
    if (grip.joint) Engine::Get().Destroy(grip.joint.get());
  if (rb) {
    rb->SetDrag(0.5f);
    rb->SetGravityScale(5.5f);
  }
  // A trick cut short by the dismount is lost, not scored.
  WheelieTime = StoppieTime = AirTime = 0;
  ResetFlips();
  if (Torso && Torso->parent()) {
    GameObject& player = *Torso->parent();
    for (size_t i = 0; i < player.childCount(); ++i) {
      GameObject* part = player.GetChild(i);
      auto* joint = part->GetComponent<JointBreak>();
      // The torso and the parts whose JointBreak is not Detached are thrown upwards; torn-off
      // limbs and other parts without a JointBreak are passed over.
      if (part->name != "pTORSO" && !(joint && !joint->Detached)) continue;
      if (auto* body = part->GetComponent<Rigidbody2D>()) {
        // The impulse must come before the mass is raised: an impulse of 10 gives a part of mass 1
        // a speed of 10, but would give it only 1 at mass 10.
        body->AddForce({0, DismountBoost}, ForceMode2D::Impulse);
        body->SetMass(body->mass() * 10.0f);
      }
    }
  }
  if (_gm && _gm->GameplayCanvas)
    for (const char* button : {"Dismount", "RotateLeft", "RotateRight"}) Hide(_gm->GameplayCanvas->FindChild(button));
}

Routine Movement::FellInVoid() {
  Dismount();
  co_await WaitForSeconds{2};
  // The state is tested again because the level may have left "playing" during the wait.
  if (_gm && _gm->LevelState == "playing" && _gm->_lui) _gm->_lui->Restart();
}

// ---- tricks ------------------------------------------------------------------------------------

void Movement::ResetFlips() { FirstDgr = FlipDgr = LastDgr = CurrentDgr = 0; }

float Movement::AngleDistance(float toAngle, float fromAngle) { return tricks::AngleDistance(toAngle, fromAngle); }

void Movement::CheckFlips() {
  if (Dismounted) return;
  float heading = Heading();
  // Zero stands for no take-off heading yet, as ResetFlips leaves it.
  if (FirstDgr == 0) FirstDgr = heading;
  CurrentDgr = heading;
  // LastDgr is 0 after a reset, so the first difference is measured from 0 and not from the
  // take-off heading. That heading is handed to CompletedFlip beside the sum.
  float a = AngleDistance(CurrentDgr, LastDgr);
  LastDgr = CurrentDgr;
  // Adding up small steps lets the turn grow past 180 degrees, where the heading itself would
  // jump.
  FlipDgr += a;
  const char* flip = tricks::CompletedFlip(FlipDgr, FirstDgr);
  if (!flip) return;
  // Compared as text: a literal's address may differ between translation units.
  if (std::string_view(flip) == tricks::kBackFlip) ++BackFlipCount;
  else ++FrontFlipCount;
  // Cleared so that a second flip in the same jump is measured afresh. AirTime runs on, and
  // CheckTrick uses it as the flip's clock.
  ResetFlips();
  CheckTrick(flip);
}

void Movement::CheckTrick(const std::string& type) {
  LevelManager* lm = _gm ? _gm->_lm.get() : nullptr;
  // On the final level flips are still counted by CheckFlips, but no trick earns a bonus or a
  // message.
  if (lm && lm->FinalLevel) return;
  float clock = type == tricks::kWheelie ? WheelieTime : type == tricks::kStoppie ? StoppieTime : AirTime;
  int bonus = tricks::Bonus(type, clock);
  if (OverlayCanvas) {
    Vector2 rider = RiderOnOverlay();
    int n = 0;
    for (size_t i = 0; i < OverlayCanvas->childCount(); ++i) n += OverlayCanvas->GetChild(i)->name == "TrickDone";
    for (size_t i = 0; i < OverlayCanvas->childCount(); ++i) {
      GameObject* child = OverlayCanvas->GetChild(i);
      if (child->name != "TrickDone") continue;
      // Earlier messages move up to leave the lowest place for the new one. With two of them as
      // children 0 and 1, the offsets above the rider are (2 - 0) * 80 + 150 = 310 and (2 - 1) *
      // 80 + 150 = 230, and the new message goes in at 150.
      if (auto* rect = child->GetComponent<RectTransform>())
        rect->anchoredPosition = OnOverlay({rect->anchoredPosition.x,
                                            rider.y + static_cast<float>((n - static_cast<int>(i)) * 80 + 150)});
    }
  }
  std::string text = tricks::Message(type, bonus, tricks::ShownSeconds(clock));
  // A trick without a text is neither counted nor paid.
  if (text.empty()) return;
  ++TricksScored[type];
  TrickCompleted(text, 150, bonus);
}

// The messages sit on a screen-wide canvas, so the rider's world position is first brought to the
// screen and then to the canvas's units (origin at its centre, where the message anchors).
Vector2 Movement::RiderOnOverlay() const {
  Vector3 at = transform().position();
  Camera* camera = Camera::main();
  if (!camera || !OverlayCanvas) return {at.x, at.y};
  auto* canvas = OverlayCanvas->GetComponent<Canvas>();
  if (!canvas) return {at.x, at.y};
  Vector3 screen = camera->WorldToScreenPoint(at);
  Vector2 pixels = Canvas::ScreenSize();
  float scale = canvas->scaleFactor();
  // Screen y is taken as growing downwards and canvas y upwards, hence the swapped subtraction. On
  // a 1920 x 1080 screen at scale 1, the point (1200, 300) becomes (240, 240).
  return {(screen.x - pixels.x * 0.5f) / scale, (pixels.y * 0.5f - screen.y) / scale};
}

Vector2 Movement::OnOverlay(Vector2 anchored) const {
  auto* canvas = OverlayCanvas ? OverlayCanvas->GetComponent<Canvas>() : nullptr;
  if (!canvas || !Camera::main()) return anchored;
  Vector2 half = canvas->size() * 0.5f;
  // On a canvas 1280 units wide, x is held between -320 and 320, so 500 becomes 320. A canvas no
  // wider than the message centres it instead; a narrower one would give std::clamp a lower bound
  // above its upper one, which is undefined.
  float x = half.x > kMessageHalfWidth ? std::clamp(anchored.x, kMessageHalfWidth - half.x, half.x - kMessageHalfWidth) : 0;
  float y = half.y > kMessageHalfHeight ? std::clamp(anchored.y, kMessageHalfHeight - half.y, half.y - kMessageHalfHeight) : 0;
  return {x, y};
}

void Movement::TrickCompleted(const std::string& text, float yOffset, int bonus) {
  if (SoundManager* s = Sounds()) s->PlaySfx("TrickDoneSFX");
  if (LevelManager* lm = _gm ? _gm->_lm.get() : nullptr) {
    lm->Score += bonus;
    if (_gm->_lui) _gm->_lui->RefreshScore(false);
  }
  Engine& engine = Engine::Get();
  if (TrickDoneParticles.valid() && Torso)
    if (GameObject* burst = Instantiate(TrickDoneParticles, Torso->transform.position(), 0)) {
      burst->name = "TrickDoneParticles";
      engine.Destroy(burst, 3);
    }
  // The score and sound are already done by now, so without a template or canvas only the message
  // is lost.
  if (!TrickDoneText.valid() || !OverlayCanvas) return;
  Vector3 at = transform().position();
  GameObject* levelObject = _gm && _gm->_lm ? &_gm->_lm->gameObject() : nullptr;
  GameObject* message =
      Instantiate(TrickDoneText, at, levelObject ? levelObject->transform.rotation() : 0, OverlayCanvas.get());
  if (!message) return;
  // CheckTrick finds earlier messages by this name when it moves them up, so the two must match.
  message->name = "TrickDone";
  Vector2 rider = RiderOnOverlay();
  if (auto* rect = message->GetComponent<RectTransform>()) rect->anchoredPosition = OnOverlay({rider.x + 50, rider.y + yOffset});
  if (GameObject* label = message->FindChild("TrickDone"))
    if (auto* t = label->GetComponent<Text>()) t->text = text;
  engine.Destroy(message, 3);
}

// TiltTorque and DismountBoost start at 0, which would leave the tilt and the dismount without
// force, so they are required here.
ENGINE_REGISTER_COMPONENT(Movement, [](FieldTable<Movement>& t) {
  t.Field("Scooter", &Movement::Scooter)
      .Field("TrickDoneText", &Movement::TrickDoneText)
      .Field("TrickDoneParticles", &Movement::TrickDoneParticles)
      .Field("TiltTorque", &Movement::TiltTorque, kRequired)
      .Field("DismountBoost", &Movement::DismountBoost, kRequired)
      .Field("GroundedRotReducer", &Movement::GroundedRotReducer, kRequired)
      .Field("GroundDetectLength", &Movement::GroundDetectLength)
      .Field("WheelieMin", &Movement::WheelieMin)
      .Field("StoppieMin", &Movement::StoppieMin)
      .Field("AirMin", &Movement::AirMin)
      .Field("GripToScooter", &Movement::GripToScooter);
});
