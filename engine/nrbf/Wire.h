#pragma once
// Little-endian integers, IEEE floats and 7-bit-length strings as the stream stores them.
// ByteReader checks every read against the bytes that remain and throws WireError on a short or
// malformed read; the stream reader turns that into an Error with the offset.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::nrbf {

class WireError : public std::runtime_error {
 public:
  WireError(std::size_t offset, const std::string& message) : std::runtime_error(message), offset_(offset) {}
  std::size_t offset() const { return offset_; }

 private:
  std::size_t offset_;
};

class ByteReader {
 public:
  explicit ByteReader(std::string_view data) : data_(data) {}

  std::size_t Offset() const { return pos_; }
  std::size_t Remaining() const { return data_.size() - pos_; }
  bool AtEnd() const { return pos_ == data_.size(); }

  std::uint8_t U8();
  std::uint16_t U16();
  std::uint32_t U32();
  std::uint64_t U64();
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  // The 1-5 byte length prefix: 7 bits per byte, low group first, at most 2^31-1.
  std::uint32_t Length7();
  // A length-prefixed string (the length counts bytes).
  std::string Lps();
  std::string_view Bytes(std::size_t n);

  [[noreturn]] void Fail(const std::string& message) const { throw WireError(pos_, message); }
  [[noreturn]] static void FailAt(std::size_t offset, const std::string& message) { throw WireError(offset, message); }

 private:
  void Need(std::size_t n) const;

  std::string_view data_;
  std::size_t pos_ = 0;
};

class ByteWriter {
 public:
  void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U16(std::uint16_t v);
  void U32(std::uint32_t v);
  void U64(std::uint64_t v);
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  // Shortest form, as every writer emits it.
  void Length7(std::uint32_t v);
  void Lps(std::string_view text);
  void Bytes(std::string_view bytes) { out_.append(bytes); }

  void Reserve(std::size_t n) { out_.reserve(n); }
  std::size_t Size() const { return out_.size(); }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

}  // namespace engine::nrbf
