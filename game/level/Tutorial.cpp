/*
 * Runs one lesson per object: Start finds the animators, marker and line, then TutorialPart picks
 * what begins. Parts 1 and 2 are led by animator flags, while Update traces the marker into the
 * line and drops the hint flags once the run starts. Parts 3 and 4 wait for OnTriggerEnter2D,
 * which starts a routine that stops game time through HoldTime until the player has acted or the
 * run is over. Part 3 also holds two buttons back from Start on, and whichever of its two routines
 * finishes first gives them back.
 */
#include "game/level/Tutorial.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "game/core/GameManager.h"
#include "game/rider/MaterialPickup.h"
#include "game/rider/Movement.h"

using namespace engine;

namespace {
constexpr const char* kFirstInkPickup = "MaterialPickup0";

// Returns null after logging when the canvas or the path is missing; Show accepts that null, so a
// screen without one of these objects loses only that step.
GameObject* GameplayChild(GameManager* gm, const char* path) {
  GameObject* found = gm && gm->GameplayCanvas ? gm->GameplayCanvas->Find(path) : nullptr;
  if (!found) log::Warning(std::string("Tutorial: the gameplay screen has no \"") + path + "\"");
  return found;
}

void Show(GameObject* o, bool shown) {
  if (o) o->SetActive(shown);
}
}  // namespace

void Tutorial::Start() {
  _gm = GameManager::gm;
  _anim = GetComponent<Animator>();
  if (!_animOverlay)
    if (GameObject* overlay = Engine::Get().activeScene().Find("CanvasOverlay")) _animOverlay = overlay->GetComponent<Animator>();
  if (!TargetObject) TargetObject = gameObject().FindChild("LineFollow");
  if (!Line)
    if (GameObject* line = gameObject().FindChild("Line")) Line = line->GetComponent<LineRenderer>();
  switch (TutorialPart) {
    case 1: TutorialPart1(); break;
    case 2: StartRoutine(PickupLesson()); break;
    case 3:
      HoldBackTiltAndDismount();
      StartRoutine(ReleaseWhenTheRunEnds());
      break;
    case 4:
      for (const char* name : {"RotateRight", "RotateLeft", "Score"}) Show(GameplayChild(_gm.get(), name), false);
      break;
  }
}

void Tutorial::TutorialPart1() { SetFlag(_anim.get(), "Tutorial1", true); }

void Tutorial::StopDraw() {
  pointsList.clear();
  if (Line) Line->SetPositionCount(0);
}

void Tutorial::Update() {
  // The drawing hints are for the drawing phase: once the run starts they would trace over the ride.
  if ((TutorialPart == 1 || TutorialPart == 2) && _gm && _gm->LevelState == "playing" && _anim) {
    // The flags are tested every frame of the run but written only while still set.
    for (const char* flag : {"Tutorial1", "Tutorial21", "Tutorial23"})
      if (_anim->GetBool(flag)) _anim->SetBool(flag, false);
  }
  if (!Line || !TargetObject) return;
  // The hint animations hide the marker between two passes: the next pass traces afresh.
  if (!TargetObject->activeInHierarchy()) {
    // Clearing the list along with the line lets the next pass use the same positions again;
    // otherwise the search below would reject them as already traced.
    if (!pointsList.empty()) StopDraw();
    return;
  }
  Vector3 at = TargetObject->transform.position();
  Vector2 p{at.x, at.y};
  // An exact repeat of any earlier point is dropped, so a marker that stands still or returns to
  // the same spot adds nothing.
  if (std::find(pointsList.begin(), pointsList.end(), p) != pointsList.end()) return;
  // With Gap 0.2, a marker moving 0.15 a frame is skipped at 0.15 and recorded at 0.30. With Gap
  // 0, every new position is recorded.
  if (!pointsList.empty() && Vector2::Distance(pointsList.back(), p) <= Gap) return;
  pointsList.push_back(p);
  // The count has to grow first, so that the index written next exists.
  Line->SetPositionCount(int(pointsList.size()));
  Line->SetPosition(int(pointsList.size()) - 1, Vector3(p.x, p.y, 0));
}

Routine Tutorial::PickupLesson() {
  // The search waits for the end of the frame, so a pickup that the level's set-up removes in that
  // frame is not mistaken for one still to be taken.
  co_await EndOfFrame{};
  GameObject* found = Engine::Get().activeScene().Find(kFirstInkPickup);
  lessonPickup_ = Ref<MaterialPickup>(found ? found->GetComponent<MaterialPickup>() : nullptr);
  if (!lessonPickup_) {  // taken in an earlier attempt and removed with the level's set-up
    SetFlag(_anim.get(), "Tutorial21", true);
    SetFlag(_anim.get(), "Tutorial23", true);
    co_return;
  }
  SetFlag(_anim.get(), "Tutorial21", true);
  // A taken pickup may be destroyed at once: its absence ends the wait as well.
  co_await WaitUntil{[this] { return !lessonPickup_ || lessonPickup_->PickedUp; }};
  SetFlag(_anim.get(), "Tutorial21", false);
  // Hiding the marker also makes the next Update clear the traced points.
  Show(TargetObject.get(), false);
  if (Line) Show(&Line->gameObject(), false);
  SetFlag(_animOverlay.get(), "Tutorial22", true);
}

void Tutorial::OnTriggerEnter2D(Collider2D& other) {
  if (other.gameObject().layer != layers::kPlayer || Triggered) return;
  // Set before the rider is checked, so the zone is spent by the first player collider even if the
  // rider has already dismounted and no lesson starts.
  Triggered = true;
  if (TutorialPart == 4) {
    Movement* rider = Rider();
    if (rider && !rider->Dismounted) StartRoutine(DismountLesson());
  } else if (TutorialPart == 3) {
    StartRoutine(FlipLesson());
  }
}

// Checks again each frame: time stands still while the rider is neither tilting nor dismounted,
// runs during a tilt, and stops again if the tilt ends before a flip is counted. It waits by
// frames because game time may be standing still.
Routine Tutorial::FlipLesson() {
  auto noFlipYet = [this] {
    Movement* rider = Rider();
    // The loop also ends when the rider is gone or the run is over. While this holds, both _gm and
    // the rider are non-null, which the loop body relies on.
    return rider && rider->FrontFlipCount <= 0 && rider->BackFlipCount <= 0 && Playing();
  };
  while (noFlipYet()) {
    Movement* rider = Rider();
    bool waitingForTilt = !rider->TiltingLeft && !rider->TiltingRight && !rider->Dismounted;
    if (!_gm->Paused) {
      HoldTime(waitingForTilt);
      SetFlag(_animOverlay.get(), "Tutorial3", waitingForTilt);
    }
    co_await NextFrame{};
  }
  HoldTime(false);
  SetFlag(_animOverlay.get(), "Tutorial3", false);
  ReleaseTiltAndDismount();
}

Routine Tutorial::DismountLesson() {
  HoldTime(true);
  SetFlag(_animOverlay.get(), "Tutorial4", true);
  // A missing rider or an ended run finishes the wait too; otherwise time would stay stopped with
  // nobody left to dismount.
  co_await WaitUntil{[this] { return !Rider() || Rider()->Dismounted || !Playing(); }};
  HoldTime(false);
  SetFlag(_animOverlay.get(), "Tutorial4", false);
}

// The forward tilt and the dismount stay held back for the run's approach to the flip zone, and
// no longer than the run: a rider who never reaches the zone gets them back when the run ends.
Routine Tutorial::ReleaseWhenTheRunEnds() {
  // Waits for the run to start first: during the drawing phase Playing() is already false, so the
  // second wait alone would end at once and release the buttons too early.
  co_await WaitUntil{[this] { return Playing(); }};
  co_await WaitUntil{[this] { return !Playing(); }};
  HoldTime(false);
  ReleaseTiltAndDismount();
}

void Tutorial::HoldBackTiltAndDismount() { ShowTiltAndDismountHeld(true); }

void Tutorial::ReleaseTiltAndDismount() {
  // Both FlipLesson and ReleaseWhenTheRunEnds end here; the second call finds nothing held and
  // changes nothing.
  if (!buttonsHeld_) return;
  if (Movement* rider = Rider()) rider->Tutorial3Block = false;
  ShowTiltAndDismountHeld(false);
}

// Held: the forward-tilt and dismount buttons show their overlays and take no presses.
void Tutorial::ShowTiltAndDismountHeld(bool held) {
  buttonsHeld_ = held;
  Show(GameplayChild(_gm.get(), "RotateRight/Overlay"), held);
  if (GameObject* t = GameplayChild(_gm.get(), "RotateRight/TouchDetect"))
    if (auto* trigger = t->GetComponent<EventTrigger>()) trigger->SetEnabled(!held);
  Show(GameplayChild(_gm.get(), "Dismount/Overlay"), held);
  if (GameObject* d = GameplayChild(_gm.get(), "Dismount/TouchDetect"))
    if (auto* button = d->GetComponent<Button>()) button->interactable = !held;
}

void Tutorial::HoldTime(bool still) {
  if (_gm && _gm->Paused) return;
  if (still) {
    // FlipLesson calls this every frame, so the scale is saved only on the first call. In a zone
    // running at 0.5, that call saves 0.5 and sets 0; saving again on the next would store 0, and
    // the release would leave time stopped.
    if (!holdingTime_) scaleBeforeHold_ = Time::timeScale();  // 1, or a slow-motion zone's scale
    holdingTime_ = true;
    Time::SetTimeScale(0);
  } else if (holdingTime_) {
    holdingTime_ = false;
    Time::SetTimeScale(scaleBeforeHold_);
  }
}

void Tutorial::SetFlag(Animator* animator, const char* flag, bool value) {
  if (animator) animator->SetBool(flag, value);
}

Movement* Tutorial::Rider() const { return _gm ? _gm->_m.get() : nullptr; }

bool Tutorial::Playing() const { return _gm && _gm->LevelState == "playing"; }

Status Tutorial::Validate() const {
  if (TutorialPart < 1 || TutorialPart > 4) return Status::Error("TutorialPart must be 1, 2, 3 or 4");
  // Written as a negated comparison so that NaN is refused as well as negative values.
  if (!(Gap >= 0)) return Status::Error("Gap must be 0 or more");
  return Status::Ok();
}

ENGINE_REGISTER_COMPONENT(Tutorial, [](FieldTable<Tutorial>& t) {
  t.Field("TutorialPart", &Tutorial::TutorialPart, kRequired)
      .Field("TargetObject", &Tutorial::TargetObject)
      .Field("Line", &Tutorial::Line)
      .Field("Gap", &Tutorial::Gap);
});
