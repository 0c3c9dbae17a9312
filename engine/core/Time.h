#pragma once
// Game time, frame step, real time and the time scale, as the frame loop sets them.
namespace engine {

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;

  // During FixedUpdate and the physics step these read as the fixed step and fixed time.
  static float deltaTime();
  static float time();
  static float unscaledDeltaTime();
  static float unscaledTime();
  static float fixedDeltaTime() { return kFixedDeltaTime; }
  static float fixedTime();
  static float realtimeSinceStartup();
  static float timeScale();
  // 0 pauses game time and fixed steps; real-time waits keep running.
  static void SetTimeScale(float scale);
  // Frames are numbered from 1; frame 0 is before the first frame.
  static long long frameCount();
  static bool inFixedStep();
};

}  // namespace engine
