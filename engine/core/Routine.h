#pragma once
// Timed routines: C++20 coroutines owned by a component and resumed by the frame loop.
//
//   Routine Component::Blink() {
//     co_await WaitForSeconds{0.5f};        // game time: stops while timeScale is 0
//     co_await WaitForSecondsRealtime{1};   // real time: runs through a pause
//     co_await NextFrame{};
//     co_await WaitUntil{[this] { return ready; }};
//     co_await Fade();                      // a child routine, resumed inline when it finishes at once
//   }
//
// Routines are member functions; a capturing coroutine lambda would lose its captures at the first
// suspension. A WaitUntil condition written inside the co_await should capture only `this` (or
// values without destructors): g++ 12 destroys the temporaries of a co_await expression twice, so a
// captured handle or shared pointer would be released twice.
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;
struct RoutineState;

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame, Condition, Routine };

// The coroutine type. A Routine does nothing until it is started with Component::StartRoutine or
// awaited inside another routine.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&&) = delete;
  ~Routine();

  // Awaiting a routine starts it as a child of the awaiting routine's owner.
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}

  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// Shared by the scheduler and every handle to one running routine.
struct RoutineState {
  std::coroutine_handle<> coroutine;
  Component* owner = nullptr;
  std::weak_ptr<const void> ownerLife;
  bool done = false;     // ran to its end, or was stopped
  bool running = false;  // inside a resume right now
  WaitKind wait = WaitKind::None;
  long long waitFrame = 0;  // frame in which it suspended
  double deadline = 0;
  std::function<bool()> condition;
  std::shared_ptr<RoutineState> child;
};

struct Routine::promise_type {
  std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
  Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept {
    state->done = true;
    return {};
  }
  void return_void() {}
  void unhandled_exception();
};

// What StartRoutine returns: stop it, ask whether it ended, or await it from another routine.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool IsRunning() const { return state_ && !state_->done; }
  explicit operator bool() const { return IsRunning(); }
  void Stop();
  const std::shared_ptr<RoutineState>& state() const { return state_; }

  bool await_ready() const noexcept { return !IsRunning(); }
  void await_suspend(Routine::Handle parent) const;
  void await_resume() const noexcept {}

 private:
  std::shared_ptr<RoutineState> state_;
};

namespace detail {
void Suspend(Routine::Handle h, WaitKind kind, double deadline = 0);
double GameTime();
double RealTime();
}  // namespace detail

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::Suspend(h, WaitKind::NextFrame); }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::Suspend(h, WaitKind::EndOfFrame); }
  void await_resume() const noexcept {}
};

// Waits seconds of game (scaled) time.
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    detail::Suspend(h, WaitKind::GameSeconds, detail::GameTime() + seconds);
  }
  void await_resume() const noexcept {}
};

// Waits seconds of real (unscaled) time: runs while the game is paused.
struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    detail::Suspend(h, WaitKind::RealSeconds, detail::RealTime() + seconds);
  }
  void await_resume() const noexcept {}
};

// Waits until the condition holds; tested once per frame, from the next frame on.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    h.promise().state->condition = std::move(condition);
    detail::Suspend(h, WaitKind::Condition);
  }
  void await_resume() const noexcept {}
};

}  // namespace engine
