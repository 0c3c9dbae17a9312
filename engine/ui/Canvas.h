#pragma once
// The root of one screen of the interface. Its units are those of a reference resolution
// (1920 x 1080): the screen is scaled to it by a blend of the width and height ratios, so layouts
// keep their proportions on any screen. Canvases draw above the world, lowest sortingOrder first;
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
  float matchWidthOrHeight = 0.5f;  // 0: follow the width ratio, 1: the height ratio

  // Screen pixels per canvas unit.
  float scaleFactor() const;
  // The canvas's size in its own units.
  Vector2 size() const;

  // Pixels per unit for a screen and reference: 2 ^ lerp(log2(w / refW), log2(h / refH), match).
  static float ScaleFor(Vector2 screen, Vector2 reference, float match);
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
