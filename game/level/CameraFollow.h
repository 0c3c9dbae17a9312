#pragma once
// The main camera's follow: smoothed chase of the rider's head with a horizontal lead, and a view
// fitted so a screen narrower than 16:9 still shows the reference width. The fit follows the screen
// when the window is resized, and the camera's backdrops (its sprite children, the sky) grow with
// the view so they reach its edges at every shape.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class LevelManager;
class AreaBounds;

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class CameraFollow : public engine::Component {
 public:
  engine::Ref<LevelManager> _lm;
  engine::Ref<AreaBounds> _ab;
  engine::Ref<engine::GameObject> target;  // the rider's "pHead", set at spawn
  engine::Ref<engine::Camera> cam;
  float damping = 0.2f;
  float lookAheadFactor = 0;
  float lookAheadFactorOriginal = 0;
  float lookAheadReturnSpeed = 0.5f;
  float lookAheadMoveThreshold = 0.1f;
  engine::Vector3 Offset;

  engine::Vector3 m_LastTargetPosition;
  engine::Vector3 m_CurrentVelocity;
  engine::Vector3 m_LookAheadPos;

  void Start() override;
  void Update() override;

  // Fits the view to the screen's current shape; cheap when the shape has not changed.
  void FitToScreen();

  // Half-height that keeps at least the 1920 x 1080 reference width in view on this screen shape.
  static float FittedHalfHeight(float halfHeight, float screenWidth, float screenHeight);
  // Critically damped approach of current towards goal over roughly smoothTime seconds.
  // Uniform scale (at least 1) that makes a backdrop of this size cover a view of this size.
  static float CoverScale(engine::Vector2 backdropSize, engine::Vector2 viewSize);
  static engine::Vector3 SmoothDamp(engine::Vector3 current, engine::Vector3 goal, engine::Vector3& velocity,
                                    float smoothTime, float deltaTime);

 private:
  struct Backdrop {
    engine::Ref<engine::GameObject> object;
    engine::Vector3 baseScale;
  };
  float referenceHalfHeight_ = 0;  // the template's half-height, before any fit
  int fittedWidth_ = 0, fittedHeight_ = 0;
  std::vector<Backdrop> backdrops_;
};
