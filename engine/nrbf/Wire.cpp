/*
 * Reads and writes the basic units of the stream: little-endian integers, 7-bit lengths and
 * length-prefixed strings. Each read checks the remaining bytes before it moves the position, so a
 * short stream raises an error instead of reading past the end.
 */
#include "engine/nrbf/Wire.h"

namespace engine::nrbf {

void ByteReader::Need(std::size_t n) const {
  if (n > Remaining()) {
    Fail("stream ends early: " + std::to_string(n) + " bytes needed, " + std::to_string(Remaining()) + " remain");
  }
}

std::uint8_t ByteReader::U8() {
  Need(1);
  return static_cast<std::uint8_t>(data_[pos_++]);
}

std::uint16_t ByteReader::U16() {
  Need(2);
  std::uint16_t v = 0;
  for (int i = 0; i < 2; ++i) v |= static_cast<std::uint16_t>(static_cast<std::uint8_t>(data_[pos_++]) << (8 * i));
  return v;
}

std::uint32_t ByteReader::U32() {
  Need(4);
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(data_[pos_++])) << (8 * i);
  return v;
}

std::uint64_t ByteReader::U64() {
  Need(8);
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(data_[pos_++])) << (8 * i);
  return v;
}

std::uint32_t ByteReader::Length7() {
  const std::size_t start = pos_;
  std::uint32_t value = 0;
  for (int i = 0; i < 5; ++i) {
    std::uint8_t b = U8();
    // Four bytes supply 28 bits, so the fifth may add only three more: FF FF FF FF 07 is 2^31-1,
    // the largest length accepted.
    if (i == 4 && b > 0x07) FailAt(start, "length prefix exceeds 2^31-1");
    value |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) return value;
  }
  FailAt(start, "length prefix longer than 5 bytes");
}

std::string_view ByteReader::Bytes(std::size_t n) {
  Need(n);
  std::string_view v = data_.substr(pos_, n);
  pos_ += n;
  return v;
}

std::string ByteReader::Lps() {
  const std::size_t start = pos_;
  std::uint32_t n = Length7();
  // Checked before Bytes so that the error points at the length prefix.
  if (n > Remaining()) {
    FailAt(start, "string of " + std::to_string(n) + " bytes, only " + std::to_string(Remaining()) + " remain");
  }
  return std::string(Bytes(n));
}

namespace {

template <int N, class T>
void AppendLittleEndian(std::string& out, T v) {
  char bytes[N];
  for (int i = 0; i < N; ++i) bytes[i] = static_cast<char>(static_cast<std::uint8_t>(v >> (8 * i)));
  out.append(bytes, N);
}

}  // namespace

void ByteWriter::U16(std::uint16_t v) { AppendLittleEndian<2>(out_, v); }
void ByteWriter::U32(std::uint32_t v) { AppendLittleEndian<4>(out_, v); }
void ByteWriter::U64(std::uint64_t v) { AppendLittleEndian<8>(out_, v); }

void ByteWriter::Length7(std::uint32_t v) {
  while (v >= 0x80) {
    // Low seven bits go first, with the top bit meaning that more follow. 300 is written as AC 02.
    U8(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  U8(static_cast<std::uint8_t>(v));
}

void ByteWriter::Lps(std::string_view text) {
  Length7(static_cast<std::uint32_t>(text.size()));
  Bytes(text);
}

}  // namespace engine::nrbf
