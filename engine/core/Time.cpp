/*
 * Read access to one shared clock, plus the setter for the time scale; nothing here advances time.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Clock.h"

namespace engine {

namespace detail {
Clock& TheClock() {
  // Created on first use, so it is ready even for calls made during static initialization.
  static Clock clock;
  return clock;
}
}  // namespace detail

using detail::TheClock;

float Time::deltaTime() {
  return TheClock().inFixedStep ? kFixedDeltaTime : static_cast<float>(TheClock().deltaTime);
}
float Time::time() {
  return static_cast<float>(TheClock().inFixedStep ? TheClock().fixedTime : TheClock().time);
}
float Time::unscaledDeltaTime() { return static_cast<float>(TheClock().unscaledDeltaTime); }
float Time::unscaledTime() { return static_cast<float>(TheClock().unscaledTime); }
float Time::fixedTime() { return static_cast<float>(TheClock().fixedTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(TheClock().realtime); }
float Time::timeScale() { return TheClock().timeScale; }
// Negative scales become 0, so -1 pauses the game instead of giving a negative scale.
void Time::SetTimeScale(float scale) { TheClock().timeScale = std::max(0.0f, scale); }
long long Time::frameCount() { return TheClock().frame; }
bool Time::inFixedStep() { return TheClock().inFixedStep; }

}  // namespace engine
