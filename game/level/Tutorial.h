#pragma once
// One lesson of the first levels, chosen by TutorialPart: 1 a drawing hint, 2 a hint tracing a moving
// marker until the first ink pickup is taken, 3 a zone that stands the game still until the player
// tilts the rider into a flip, 4 a zone that stands it still until the player dismounts. The hints are
// animations of this object and of the level's "CanvasOverlay"; the lessons switch their flags.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

class GameManager;
class MaterialPickup;
class Movement;

namespace engine {
class Animator;
class LineRenderer;
}  // namespace engine

class Tutorial : public engine::Component {
 public:
  engine::Ref<GameManager> _gm;
  engine::Ref<engine::Animator> _anim;
  engine::Ref<engine::Animator> _animOverlay;
  int TutorialPart = 1;
  engine::Ref<engine::GameObject> TargetObject;  // the marker whose path is traced
  engine::Ref<engine::LineRenderer> Line;        // the trace
  std::vector<engine::Vector2> pointsList;
  float Gap = 0.2f;  // world units between traced points
  bool Triggered = false;

  void TutorialPart1();
  void StopDraw();

  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
  engine::Status Validate() const override;

 private:
  engine::Routine PickupLesson();
  engine::Routine FlipLesson();
  engine::Routine DismountLesson();
  engine::Routine ReleaseWhenTheRunEnds();
  void HoldBackTiltAndDismount();
  void ReleaseTiltAndDismount();
  void ShowTiltAndDismountHeld(bool held);
  // Stands game time still (or lets it run again at the scale it had), leaving the clock alone
  // while the pause window owns it.
  void HoldTime(bool still);
  void SetFlag(engine::Animator* animator, const char* flag, bool value);
  Movement* Rider() const;
  bool Playing() const;

  engine::Ref<MaterialPickup> lessonPickup_;  // the first ink pickup the second lesson waits for
  bool holdingTime_ = false;
  float scaleBeforeHold_ = 1;
  bool buttonsHeld_ = false;
};
