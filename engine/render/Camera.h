#pragma once
// The orthographic camera. Screen points are output pixels with the origin at the top left;
// viewport points run 0..1 with the origin at the bottom left. Depth (z) passes through unchanged.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderContext.h"

namespace engine {

// One camera's mapping for one output size, cheap to copy into the draw pass.
struct CameraView {
  Vector2 center;
  float halfHeight = 5, halfWidth = 5;
  float screenWidth = 1, screenHeight = 1;
  float pixelsPerUnit = 1;  // output pixels per world unit

  Vector2 WorldToScreen(Vector2 w) const {
    return {(w.x - center.x) * pixelsPerUnit + screenWidth * 0.5f,
            screenHeight * 0.5f - (w.y - center.y) * pixelsPerUnit};
  }
  Vector2 ScreenToWorld(Vector2 s) const {
    return {(s.x - screenWidth * 0.5f) / pixelsPerUnit + center.x,
            (screenHeight * 0.5f - s.y) / pixelsPerUnit + center.y};
  }
  bool Overlaps(const RectF& screenRect) const {
    return screenRect.x < screenWidth && screenRect.y < screenHeight && screenRect.x + screenRect.w > 0 &&
           screenRect.y + screenRect.h > 0;
  }
  bool operator==(const CameraView&) const = default;
};

class Camera : public Component {
 public:
  float orthographicSize = 5;  // half the view's height in world units
  Color backgroundColor = Color::FromBytes(49, 77, 121);

  // The first enabled camera on an object tagged "MainCamera", else the first enabled camera.
  static Camera* main();

  // Output size in pixels: the renderer's, else the display's.
  static int pixelWidth();
  static int pixelHeight();
  float aspect() const;
  CameraView View() const;

  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;

  Status Validate() const override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;

 private:
  long long serial_ = 0;
};

}  // namespace engine
