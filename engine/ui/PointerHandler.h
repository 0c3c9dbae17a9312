#pragma once
// What interface components do with the pointer. The pointer's press goes to the nearest object,
// from the topmost raycast target under it upwards, that has an enabled pointer handler.
#include "engine/core/Math.h"

namespace engine {

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(Vector2 /*screen*/) {}
  // Sent to the object that took the press, wherever the pointer is released.
  virtual void OnPointerUp(Vector2 /*screen*/) {}
  // Released over the object that took the press (and no drag took over).
  virtual void OnPointerClick(Vector2 /*screen*/) {}
};

// Takes over a press that moves further than the drag threshold (a scrolling list).
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnBeginDrag(Vector2 screen) = 0;
  virtual void OnDrag(Vector2 screenDelta) = 0;
  virtual void OnEndDrag(Vector2 screen) = 0;
};

class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void OnScroll(Vector2 notches) = 0;
};

}  // namespace engine
