/*
 * Turns anchors, pivot and offsets into rectangles. LayOut computes a rectangle from the parent's,
 * while rect, canvasRect and screenRect read the finished node of the object and convert it to
 * other frames. The offset setters change size and position together.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiTree.h"

namespace engine {
namespace {
Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

Vector2 RectTransform::offsetMin() const { return anchoredPosition - Mul(sizeDelta, pivot); }
Vector2 RectTransform::offsetMax() const { return anchoredPosition + Mul(sizeDelta, Vector2{1, 1} - pivot); }

// Moves the lower-left corner and leaves the upper-right one in place. With size 100, a centred
// pivot and position 0, changing -50 to -30 gives size 80 and position 10, so the other corner
// stays at 50.
void RectTransform::SetOffsetMin(Vector2 value) {
  Vector2 change = value - offsetMin();
  sizeDelta -= change;
  anchoredPosition += Mul(change, Vector2{1, 1} - pivot);
}

void RectTransform::SetOffsetMax(Vector2 value) {
  Vector2 change = value - offsetMax();
  sizeDelta += change;
  anchoredPosition += Mul(change, pivot);
}

UiRect RectTransform::LayOut(const UiRect& parent) const {
  Vector2 span = parent.size();
  Vector2 lo = parent.min + Mul(span, anchorMin);
  Vector2 hi = parent.min + Mul(span, anchorMax);
  // Stretched anchors take their size from the parent: anchors 0 and 1 in a width of 400 with
  // sizeDelta -20 give 380, and a centred pivot puts it at 10 to 390.
  Vector2 size = hi - lo + sizeDelta;
  Vector2 pivotAt = lo + Mul(hi - lo, pivot) + anchoredPosition;
  UiRect r;
  r.min = pivotAt - Mul(size, pivot);
  r.max = r.min + size;
  return r;
}

UiRect RectTransform::rect() const {
  UiRect own = NodeOf(gameObject()).rect;
  Vector2 size = own.size();
  UiRect r;
  r.min = -Mul(size, pivot);
  r.max = r.min + size;
  return r;
}

UiRect RectTransform::canvasRect() const {
  UiNode node = NodeOf(gameObject());
  RectF s = node.screenRect();
  float k = node.canvasScale;
  float screenHeight = Canvas::ScreenSize().y;
  // Flipping y makes the screen's bottom edge the minimum: at height 720 and scale 2, a box at y
  // 100 that is 50 high spans 285 to 310.
  return {{s.x / k, (screenHeight - s.y - s.h) / k}, {(s.x + s.w) / k, (screenHeight - s.y) / k}};
}

RectF RectTransform::screenRect() const { return NodeOf(gameObject()).screenRect(); }

Status RectTransform::Validate() const {
  auto unit = [](Vector2 v) { return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1; };
  if (!unit(anchorMin) || !unit(anchorMax)) return Status::Error("anchors must lie within 0..1");
  if (anchorMin.x > anchorMax.x || anchorMin.y > anchorMax.y) return Status::Error("anchorMin must not exceed anchorMax");
  return Status::Ok();
}

}  // namespace engine
