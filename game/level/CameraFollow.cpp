/*
 * Start records the camera's half-height and the backdrops' scales as a baseline, and FitToScreen
 * derives the view from that baseline whenever the pixel size changes. Update fits first, then
 * picks a goal from the target's position and its movement since the last followed frame, and
 * eases the camera towards it. The velocity and look-ahead carry over between frames.
 */
#include "game/level/CameraFollow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/level/AreaBounds.h"
#include "game/level/LevelManager.h"

using namespace engine;

namespace {
constexpr float kReferenceAspect = 1920.0f / 1080.0f;

Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
  Vector3 d = target - current;
  float length = d.Magnitude();
  if (length <= maxDelta || length == 0) return target;
  return current + d * (maxDelta / length);
}
float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }
}  // namespace

// With s = 5 on a 1440 x 1080 screen, the half-width of 6.67 falls short of the reference 8.89, so
// the half-height grows to 6.67. Wider screens keep s.
float CameraFollow::FittedHalfHeight(float s, float screenWidth, float screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return s;
  float referenceHalfWidth = s * kReferenceAspect;
  if (s * screenWidth / screenHeight < referenceHalfWidth) return referenceHalfWidth * screenHeight / screenWidth;
  return s;
}

// One factor for both axes keeps the backdrop's proportions: 10 x 10 against a view of 20 x 12
// gives 2. An empty backdrop gives 1 instead of dividing by zero.
float CameraFollow::CoverScale(Vector2 backdrop, Vector2 view) {
  if (backdrop.x <= 0 || backdrop.y <= 0) return 1;
  return std::max({1.0f, view.x / backdrop.x, view.y / backdrop.y});
}

Vector3 CameraFollow::SmoothDamp(Vector3 current, Vector3 goal, Vector3& velocity, float smoothTime, float dt) {
  if (dt <= 0) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  // Approximates exp(-x) closely for small steps: x = 0.2 gives about 0.819.
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector3 change = current - goal;
  Vector3 temp = (velocity + change * omega) * dt;
  velocity = (velocity - temp * omega) * decay;
  Vector3 out = goal + (change + temp) * decay;
  // Never overshoot the goal: land on it and stop.
  Vector3 toGoal = goal - current, past = out - goal;
  // A positive dot product means the step went past the goal: from 0 towards 10, landing on 11
  // gives 10 * 1.
  if (toGoal.x * past.x + toGoal.y * past.y + toGoal.z * past.z > 0) {
    out = goal;
    velocity = Vector3();
  }
  return out;
}

void CameraFollow::Start() {
  if (GameObject* level = Engine::Get().FindWithTag("LevelManager")) {
    _lm = level->GetComponent<LevelManager>();
    _ab = level->GetComponent<AreaBounds>();
  }
  if (!cam) cam = GetComponent<Camera>();
  if (target) m_LastTargetPosition = target->transform.position();
  if (!cam) return;
  // Must be read before FitToScreen overwrites orthographicSize, or the fit would build on itself.
  referenceHalfHeight_ = cam->orthographicSize;
  for (size_t i = 0; i < gameObject().childCount(); ++i) {
    GameObject* child = gameObject().GetChild(i);
    if (child->GetComponent<SpriteRenderer>()) backdrops_.push_back({Ref<GameObject>(child), child->transform.localScale});
  }
  FitToScreen();
}

void CameraFollow::FitToScreen() {
  int w = Camera::pixelWidth(), h = Camera::pixelHeight();
  if (!cam || w <= 0 || h <= 0 || (w == fittedWidth_ && h == fittedHeight_)) return;
  fittedWidth_ = w;
  fittedHeight_ = h;
  float halfHeight = FittedHalfHeight(referenceHalfHeight_, float(w), float(h));
  cam->orthographicSize = halfHeight;
  Vector2 view{2 * halfHeight * float(w) / float(h), 2 * halfHeight};
  for (Backdrop& b : backdrops_) {
    if (!b.object) continue;
    auto* sprite = b.object->GetComponent<SpriteRenderer>();
    Vector2 size = sprite->drawnSize();
    float k = CoverScale({size.x * std::fabs(b.baseScale.x), size.y * std::fabs(b.baseScale.y)}, view);
    // Scales from the stored base, not the current scale, so repeated resizes do not compound.
    b.object->transform.localScale = b.baseScale * k;
  }
}

void CameraFollow::Update() {
  FitToScreen();  // a resized window re-fits the view before anything reads it this frame
  if (!target || !_lm || !_lm->CameraFollow) return;
  // The bounds test passes everywhere once the level is completed, so following can resume outside
  // the area then.
  Vector3 camera = transform().position();
  // Once the camera has left the level it stays where it is.
  if (_ab && !_ab->CheckIfInBounds(camera)) return;
  Vector3 t = target->transform.position();
  // Movement beyond the threshold sets the full lead at once; slower movement lets it shrink back
  // to zero over time.
  float dx = t.x - m_LastTargetPosition.x;
  if (std::fabs(dx) > lookAheadMoveThreshold)
    m_LookAheadPos = Vector3(lookAheadFactorOriginal * Sign(dx), 0, 0);
  else
    m_LookAheadPos = MoveTowards(m_LookAheadPos, Vector3(), Time::deltaTime() * lookAheadReturnSpeed);

  // A positive lookAheadFactorOriginal selects the moving lead, which leaves Offset out; the other
  // two cases add it.
  Vector3 goal;
  if (lookAheadFactorOriginal > 0)
    goal = t + m_LookAheadPos + Vector3(0, 0, 1);
  else if (_lm->FinalLevel)
    goal = Vector3(camera.x, t.y, camera.z) + Offset;  // the last level rises with the rider only
  else
    goal = Vector3(t.x + lookAheadFactor, t.y, camera.z) + Offset;
  transform().SetPosition(SmoothDamp(camera, goal, m_CurrentVelocity, damping, Time::deltaTime()));
  m_LastTargetPosition = t;
}

ENGINE_REGISTER_COMPONENT(CameraFollow, [](FieldTable<CameraFollow>& t) {
  t.Field("target", &CameraFollow::target)
      .Field("damping", &CameraFollow::damping)
      .Field("lookAheadFactor", &CameraFollow::lookAheadFactor)
      .Field("lookAheadFactorOriginal", &CameraFollow::lookAheadFactorOriginal)
      .Field("lookAheadReturnSpeed", &CameraFollow::lookAheadReturnSpeed)
      .Field("lookAheadMoveThreshold", &CameraFollow::lookAheadMoveThreshold)
      .Field("Offset", &CameraFollow::Offset);
});
