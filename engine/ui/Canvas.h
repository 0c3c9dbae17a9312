#pragma once
// The root of one screen of the interface. Its units are those of a reference resolution
// (1920 x 1080). By default the canvas expands: the scale is the smaller of the width and height
// ratios, so the whole reference area fits on every screen shape and the longer side only gains
// room; a layout that is clear at 1920 x 1080 never crowds at 4:3 or 21:9. Without expand the scale
// blends the width and height ratios. Canvases draw above the world, lowest sortingOrder first;
// an inactive or disabled canvas neither draws nor takes the pointer. A canvas below another one
// covers the whole screen and is drawn as its own screen, not as part of the outer one.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas : public Component {
 public:
  int sortingOrder = 0;
  Vector2 referenceResolution{1920, 1080};
  bool expand = true;
  float matchWidthOrHeight = 0.5f;  // without expand: 0 follows the width ratio, 1 the height ratio

  // Screen pixels per canvas unit.
  float scaleFactor() const;
  // The canvas's size in its own units.
  Vector2 size() const;

  // Pixels per unit for a screen and reference: 2 ^ lerp(log2(w / refW), log2(h / refH), match).
  static float ScaleFor(Vector2 screen, Vector2 reference, float match);
  // Pixels per unit that fit the whole reference on the screen: min(w / refW, h / refH).
  static float ExpandScaleFor(Vector2 screen, Vector2 reference);
  // Output size in pixels: the renderer's, else the display's.
  static Vector2 ScreenSize();
  // Active, enabled canvases in drawing order: by sortingOrder, then the order they were enabled in.
  static std::vector<Canvas*> Drawn();

  Status Validate() const override;
  void OnEnable() override;
  void OnDisable() override;
  ~Canvas() override;

 private:
  long long serial_ = 0;
};

}  // namespace engine
