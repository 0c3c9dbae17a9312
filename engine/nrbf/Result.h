#pragma once
// Results of reading and writing streams: a value, or an error with the byte offset it was found at.
#include <cstddef>
#include <string>
#include <utility>
#include <variant>

namespace engine::nrbf {

struct Error {
  std::size_t offset = 0;  // byte offset in the stream (read) or in the output so far (write)
  std::string message;
  // "at byte N: message"
  std::string Describe() const { return "at byte " + std::to_string(offset) + ": " + message; }
};

template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}    // NOLINT: implicit success
  Result(Error error) : v_(std::move(error)) {}  // NOLINT: implicit failure
  bool ok() const { return std::holds_alternative<T>(v_); }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<T>(v_); }
  const T& value() const { return std::get<T>(v_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  const Error& error() const { return std::get<Error>(v_); }

 private:
  std::variant<T, Error> v_;
};

}  // namespace engine::nrbf
