/*
 * Carries failures as return values: a Status is empty on success or holds a message, and a Result
 * holds either a value or a Status. Both test true on success.
 */
#pragma once
// Error results: engine code reports failures as values, never by throwing across module borders.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace engine {

class Status {
 public:
  Status() = default;
  static Status Ok() { return {}; }
  static Status Error(std::string message) { return Status(std::move(message)); }
  bool ok() const { return !message_.has_value(); }
  explicit operator bool() const { return ok(); }
  const std::string& message() const {
    // Static, so the returned reference stays valid when there is no message.
    static const std::string kEmpty;
    return message_ ? *message_ : kEmpty;
  }

 private:
  explicit Status(std::string m) : message_(std::move(m)) {}
  std::optional<std::string> message_;
};

template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}  // NOLINT: implicit success
  // Counts as a failure even when given Status::Ok().
  Result(Status error) : v_(std::move(error)) {}  // NOLINT: implicit failure
  bool ok() const { return std::holds_alternative<T>(v_); }
  explicit operator bool() const { return ok(); }
  // Call only after ok(): std::get throws std::bad_variant_access on the other alternative, and
  // error() does the same on success.
  T& value() { return std::get<T>(v_); }
  const T& value() const { return std::get<T>(v_); }
  T* operator->() { return &value(); }
  T& operator*() { return value(); }
  const std::string& error() const { return std::get<Status>(v_).message(); }
  Status status() const { return ok() ? Status::Ok() : std::get<Status>(v_); }

 private:
  std::variant<T, Status> v_;
};

}  // namespace engine
