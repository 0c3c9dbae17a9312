/*
 * Scrolls a content rectangle under a viewport by drag, wheel, inertia or a request to reveal a
 * target. Each input is turned into the content parent's units, limited to the enabled axes and
 * added to anchoredPosition; Clamp then pulls the content back over the view. Drags collect
 * movement during the frame, and LateUpdate turns it into the velocity that carries on after
 * release.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTree.h"

namespace engine {
namespace {
// How far content [cMin, cMax] must move to cover the view [vMin, vMax] along one axis. Content
// smaller than the view is first grown to the view's size around its pivot (pivotFromMin).
float CoverOffset(float vMin, float vMax, float cMin, float cMax, float pivotFromMin) {
  // With a view of 0 to 100, content at -30 to 80 must move by 20. Content at 0 to 40 with its
  // pivot at the start is treated as 0 to 100 and stays put.
  float excess = (vMax - vMin) - (cMax - cMin);
  if (excess > 0) {
    cMin -= excess * pivotFromMin;
    cMax += excess * (1 - pivotFromMin);
  }
  if (cMin > vMin) return vMin - cMin;
  if (cMax < vMax) return vMax - cMax;
  return 0;
}
constexpr float kStopSpeed = 1;  // units per second
}  // namespace

Vector2 ScrollRect::ScreenToUnits(Vector2 screenDelta) const {
  GameObject* parent = content ? content->gameObject().parent() : nullptr;
  // anchoredPosition is measured in the parent's frame, so the parent's scale applies: at scale 2,
  // 30 pixels are 15 units.
  UiMap map = parent ? NodeOf(*parent).map : UiMap{};
  return {screenDelta.x / map.scale.x, screenDelta.y / map.scale.y};
}

void ScrollRect::MoveContent(Vector2 units) {
  if (!content) return;
  content->anchoredPosition += Axes(units);
  Clamp();
}

void ScrollRect::Reveal(const RectF& target) {
  if (!content) return;
  RectF view = viewport ? viewport->screenRect() : NodeOf(gameObject()).screenRect();
  auto shift = [](float viewStart, float viewSize, float start, float size) {
    if (start < viewStart) return viewStart - start;
    // Both values are negative, and the larger is the shorter move, so a target longer than the
    // view stops with its start in sight. In a view of 0 to 100, a target at 80 of size 50 moves
    // by -30, and one at 20 of size 150 by -20.
    if (start + size > viewStart + viewSize) return std::max(viewStart - start, viewStart + viewSize - (start + size));
    return 0.0f;
  };
  Vector2 delta{shift(view.x, view.w, target.x, target.w), shift(view.y, view.h, target.y, target.h)};
  if (delta.x == 0 && delta.y == 0) return;
  velocity = {};
  MoveContent(Axes(ScreenToUnits(delta)));
}

void ScrollRect::Clamp() {
  if (!content || movementType != MovementType::Clamped) return;
  RectF view = viewport ? viewport->screenRect() : NodeOf(gameObject()).screenRect();
  RectF c = content->screenRect();
  // Screen y grows downwards: the pivot's distance from the top edge is 1 - pivot.y.
  Vector2 offset{CoverOffset(view.x, view.x + view.w, c.x, c.x + c.w, content->pivot.x),
                 CoverOffset(view.y, view.y + view.h, c.y, c.y + c.h, 1 - content->pivot.y)};
  Vector2 units = Axes(ScreenToUnits(offset));
  // A correction means an edge was reached, so the speed on that axis ends there while the other
  // axis keeps moving.
  if (units.x != 0) velocity.x = 0;
  if (units.y != 0) velocity.y = 0;
  content->anchoredPosition += units;
}

void ScrollRect::OnBeginDrag(Vector2) {
  dragging_ = true;
  velocity = {};
  dragThisFrame_ = {};
}

void ScrollRect::OnDrag(Vector2 screenDelta) {
  if (!isActiveAndEnabled()) return;
  Vector2 units = Axes(ScreenToUnits(screenDelta));
  dragThisFrame_ += units;
  MoveContent(units);
}

void ScrollRect::OnEndDrag(Vector2) { dragging_ = false; }

void ScrollRect::OnScroll(Vector2 notches) {
  Vector2 delta{-notches.x, -notches.y};
  // A list that scrolls one way also accepts the wheel's other axis when its own reads zero.
  if (vertical && !horizontal && delta.y == 0) delta = {0, delta.x};
  if (horizontal && !vertical && delta.x == 0) delta = {delta.y, 0};
  velocity = {};
  MoveContent(delta * scrollSensitivity);
}

void ScrollRect::LateUpdate() {
  float dt = Time::unscaledDeltaTime();
  if (dragging_) {
    // Blends towards this frame's drag speed: 10 units in 0.02 s is 500 per second, and a weight
    // of 0.2 raises a velocity of 0 to 100. Frames without movement pull it back to 0, so holding
    // still before release weakens the throw.
    if (dt > 0 && inertia) velocity = Vector2::Lerp(velocity, dragThisFrame_ / dt, std::min(1.0f, dt * 10));
    dragThisFrame_ = {};
  } else if (inertia && velocity.SqrMagnitude() > 0 && content) {
    content->anchoredPosition += Axes(velocity * dt);
    // The rate is the share of speed left after one second, whatever the frame rate: 0.25 leaves
    // half after half a second.
    velocity *= std::pow(decelerationRate, dt);
    if (velocity.Magnitude() < kStopSpeed) velocity = {};
  }
  // Runs even without input, so content or a view that changed size is brought back into range.
  Clamp();
}

// Forgets the drag and its speed, so the list does not drift when it is enabled again.
void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity = {};
}

Status ScrollRect::Validate() const {
  if (decelerationRate < 0 || decelerationRate > 1) return Status::Error("decelerationRate must be within 0..1");
  return Status::Ok();
}

}  // namespace engine
