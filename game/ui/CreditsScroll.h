#pragma once
// The credits panel's automatic scroll: the content ("ContentScroll"/"Content") moves up by itself at
// Speed until it has scrolled its whole height, and stands still for PauseCooldown seconds after the
// panel appears and after every touch or drag (CreditsMouseDown, CreditsDrag). The panel belongs to
// the hub and is shown again and again: each showing starts from the top.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/PointerHandler.h"

namespace engine {
class RectTransform;
}

class CreditsScroll : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> Content;
  bool ScrollPaused = false;
  // Canvas units per second of game time: the 1 unit per frame of the original design at the
  // 60 frames a second the game targets, now the same at any frame rate.
  float Speed = 60;
  float PauseCooldown = 1;  // seconds of game time
  engine::RoutineHandle UnpauseScrollCo;

  void PauseScroll();
  engine::Routine UnpauseScroll();
  // Moves the content by a player's drag (canvas units, up positive), within its scroll range.
  void DragContent(float deltaY);

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  engine::Status Validate() const override;

 private:
  float startY_ = 0;  // the content's position as laid out, before any scrolling
};

// On the panel's scrolled area: a drag pauses the scroll and moves the content with the pointer.
class CreditsDrag : public engine::Component, public engine::DragHandler {
 public:
  engine::Ref<CreditsScroll> _cs;  // the parent's, taken at Start when every component is awake
  void Start() override;
  void OnBeginDrag(engine::Vector2 screen) override;
  void OnDrag(engine::Vector2 screenDelta) override;
  void OnEndDrag(engine::Vector2 screen) override;
};

// On the panel's scrolled area: a press pauses the scroll.
class CreditsMouseDown : public engine::Component, public engine::PointerHandler {
 public:
  engine::Ref<CreditsScroll> _cs;  // the parent's, taken at Start when every component is awake
  void Start() override;
  void OnPointerDown(engine::Vector2 screen) override;
};
