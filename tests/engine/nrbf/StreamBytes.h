/*
 * Chains fields and records into one stream on top of ByteWriter, with Take handing over the
 * bytes. It adds no checks of its own, so tests can build malformed streams too.
 */
#pragma once
// Hand-written streams for tests: records spelled out byte by byte.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/nrbf/Wire.h"

class StreamBytes {
 public:
  StreamBytes& U8(std::initializer_list<std::uint8_t> bytes) {
    for (auto b : bytes) w_.U8(b);
    return *this;
  }
  StreamBytes& I32(std::int32_t v) {
    w_.I32(v);
    return *this;
  }
  StreamBytes& Lps(const std::string& s) {
    w_.Lps(s);
    return *this;
  }
  // Writes 17 bytes: the record byte, the root id, a header id of -1 and version 1.0.
  StreamBytes& Header(std::int32_t root = 1) { return U8({0x00}).I32(root).I32(-1).I32(1).I32(0); }
  StreamBytes& Library(std::int32_t id, const std::string& name) { return U8({0x0C}).I32(id).Lps(name); }
  StreamBytes& End() { return U8({0x0B}); }
  std::size_t Size() const { return w_.Size(); }
  std::string Take() { return w_.Take(); }

 private:
  engine::nrbf::ByteWriter w_;
};
