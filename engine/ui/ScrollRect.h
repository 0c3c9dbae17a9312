#pragma once
// A scrolling list: the content rectangle moves inside the viewport (the own rectangle unless set)
// when the pointer drags it or the wheel turns over it. Clamped movement keeps the content covering
// the viewport (content smaller than the viewport stays put at its pivot's side). After a drag the
// content glides on and slows down (inertia, in real time). Give the viewport a RectMask2D to clip.
#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class RectTransform;

enum class MovementType { Unrestricted, Clamped };

class ScrollRect : public Component, public DragHandler, public ScrollHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // null: this object's rectangle
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Clamped;
  bool inertia = true;
  float decelerationRate = 0.135f;  // fraction of the speed kept after one second
  float scrollSensitivity = 60;     // canvas units per wheel notch

  Vector2 velocity;  // content units per second
  bool dragging() const { return dragging_; }

  // Moves the content by a distance in its own layout units (y up), then clamps.
  void MoveContent(Vector2 units);
  // Moves the content back inside the viewport (with Clamped movement).
  void Clamp();
  // Scrolls just far enough that a screen rectangle of the content (a focused entry) is in view.
  void Reveal(const RectF& screenRect);

  void OnBeginDrag(Vector2 screen) override;
  void OnDrag(Vector2 screenDelta) override;
  void OnEndDrag(Vector2 screen) override;
  void OnScroll(Vector2 notches) override;
  void LateUpdate() override;
  void OnDisable() override;
  Status Validate() const override;

 private:
  Vector2 ScreenToUnits(Vector2 screenDelta) const;
  Vector2 Axes(Vector2 v) const { return {horizontal ? v.x : 0, vertical ? v.y : 0}; }
  bool dragging_ = false;
  Vector2 dragThisFrame_;
};

}  // namespace engine
