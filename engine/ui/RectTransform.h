#pragma once
// The rectangle of an interface object, laid out inside its parent's rectangle by anchors, a pivot
// and offsets. An object under a canvas without a RectTransform fills its parent's rectangle.
// The object's transform contributes only its scale (about the pivot, to its whole subtree); its
// position and rotation are not used by the interface.
#include "engine/core/Component.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};  // fractions of the parent's rectangle
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};       // fraction of the own rectangle
  Vector2 anchoredPosition;        // pivot relative to the anchors' reference point
  Vector2 sizeDelta{100, 100};     // size beyond the distance between the anchors

  // Lower-left and upper-right corners relative to their anchors.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsetMin(Vector2 value);
  void SetOffsetMax(Vector2 value);

  // The rectangle inside a parent rectangle (same frame, canvas units, y up).
  UiRect LayOut(const UiRect& parent) const;

  // Own rectangle relative to the pivot (x, y of the lower-left corner; width, height), unscaled.
  UiRect rect() const;
  // On screen, in the canvas's units (y up, origin at the canvas's lower left), scales applied.
  UiRect canvasRect() const;
  // On screen in pixels (origin top left).
  RectF screenRect() const;

  Status Validate() const override;
};

}  // namespace engine
