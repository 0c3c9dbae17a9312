#pragma once
// Engine objects and the handles game code keeps to them across frames.
#include <memory>
#include <type_traits>

namespace engine {

// Base of every engine-owned object. The life token lets handles notice destruction.
class Object {
 public:
  Object() : life_(std::make_shared<char>(0)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;
  std::weak_ptr<const void> LifeToken() const { return life_; }

 private:
  std::shared_ptr<const char> life_;
};

// Called when game code dereferences an empty handle: aborts in debug builds, and in release builds
// throws EmptyRefError, which the frame loop catches and logs so one faulty callback never ends the game.
[[noreturn]] void ReportEmptyRef();

struct EmptyRefError : std::exception {
  const char* what() const noexcept override { return "use of an empty Ref (its object was destroyed)"; }
};

// A handle that reads as empty once its object is destroyed, like a destroyed engine object
// comparing to null.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT
  Ref(T* p) : ptr_(p) {   // NOLINT: raw pointers become handles implicitly
    if (p) life_ = static_cast<const Object*>(p)->LifeToken();
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}  // NOLINT

  T* get() const { return life_.expired() ? nullptr : ptr_; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const {
    T* p = get();
    if (!p) ReportEmptyRef();
    return p;
  }
  T& operator*() const { return *operator->(); }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { *this = Ref(); }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<const void> life_;
};

}  // namespace engine
