#pragma once
// The main camera's follow: smoothed chase of the rider's head with a horizontal lead, and a view
// fitted so a screen narrower than 16:9 still shows the reference width.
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

  // Half-height that keeps at least the 1920 x 1080 reference width in view on this screen shape.
  static float FittedHalfHeight(float halfHeight, float screenWidth, float screenHeight);
  // Critically damped approach of current towards goal over roughly smoothTime seconds.
  static engine::Vector3 SmoothDamp(engine::Vector3 current, engine::Vector3 goal, engine::Vector3& velocity,
                                    float smoothTime, float deltaTime);
};
