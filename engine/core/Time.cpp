/*
 * Answers time queries from the running engine's clock, or from a default-constructed constant
 * clock when there is none. Readers share Now() and keep no state here; SetTimeScale is the one
 * writer and needs an engine.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
// What Time reads while no engine runs: a clock before its first frame.
constexpr detail::Clock kNoEngine{};

const detail::Clock& Now() {
  Engine* engine = Engine::TryGet();
  return engine ? engine->clock() : kNoEngine;
}
}  // namespace

float Time::deltaTime() { return Now().inFixedStep ? kFixedDeltaTime : static_cast<float>(Now().deltaTime); }
// Inside a fixed step this follows fixedTime, matching the 0.02 that deltaTime reports there.
float Time::time() { return static_cast<float>(Now().inFixedStep ? Now().fixedTime : Now().time); }
float Time::unscaledDeltaTime() { return static_cast<float>(Now().unscaledDeltaTime); }
float Time::unscaledTime() { return static_cast<float>(Now().unscaledTime); }
float Time::fixedTime() { return static_cast<float>(Now().fixedTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(Now().realtime); }
float Time::timeScale() { return Now().timeScale; }
void Time::SetTimeScale(float scale) {
  Engine* engine = Engine::TryGet();
  if (!engine) {
    log::Warning("time scale " + std::to_string(scale) + " set while no engine runs; ignored");
    return;
  }
  // A negative scale such as -1 becomes 0, and so does NaN, because std::max keeps its first
  // argument when the comparison is false.
  engine->clock().timeScale = std::max(0.0f, scale);
}
long long Time::frameCount() { return Now().frame; }
bool Time::inFixedStep() { return Now().inFixedStep; }

}  // namespace engine
