#pragma once
// The frame loop's clock: each Engine owns one, written by its frame loop and read through Time.
namespace engine::detail {

struct Clock {
  double time = 0, unscaledTime = 0, fixedTime = 0, realtime = 0;
  double deltaTime = 0, unscaledDeltaTime = 0;
  float timeScale = 1;
  long long frame = 0;
  bool inFixedStep = false;
};

}  // namespace engine::detail
