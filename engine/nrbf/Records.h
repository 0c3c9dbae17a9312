#pragma once
// What the reader and the writer agree on: record type bytes, how primitive values are stored,
// and which objects a slot of a declared type may hold.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/nrbf/Graph.h"
#include "engine/nrbf/Wire.h"

namespace engine::nrbf {

// RecordTypeEnumeration.
namespace record {
inline constexpr std::uint8_t kStreamHeader = 0x00;
inline constexpr std::uint8_t kClassWithId = 0x01;
inline constexpr std::uint8_t kSystemClassWithMembers = 0x02;
inline constexpr std::uint8_t kClassWithMembers = 0x03;
inline constexpr std::uint8_t kSystemClassWithMembersAndTypes = 0x04;
inline constexpr std::uint8_t kClassWithMembersAndTypes = 0x05;
inline constexpr std::uint8_t kBinaryObjectString = 0x06;
inline constexpr std::uint8_t kBinaryArray = 0x07;
inline constexpr std::uint8_t kMemberPrimitiveTyped = 0x08;
inline constexpr std::uint8_t kMemberReference = 0x09;
inline constexpr std::uint8_t kObjectNull = 0x0A;
inline constexpr std::uint8_t kMessageEnd = 0x0B;
inline constexpr std::uint8_t kBinaryLibrary = 0x0C;
inline constexpr std::uint8_t kObjectNullMultiple256 = 0x0D;
inline constexpr std::uint8_t kObjectNullMultiple = 0x0E;
inline constexpr std::uint8_t kArraySinglePrimitive = 0x0F;
inline constexpr std::uint8_t kArraySingleObject = 0x10;
inline constexpr std::uint8_t kArraySingleString = 0x11;
inline constexpr std::uint8_t kMethodCall = 0x15;
inline constexpr std::uint8_t kMethodReturn = 0x16;
}  // namespace record

// Inline values nested deeper than this are refused by both sides, which keeps every consumer's
// recursion bounded; real value types nest a handful of levels.
inline constexpr std::size_t kDefaultMaxNesting = 256;

std::optional<PrimitiveType> PrimitiveTypeFromCode(std::uint8_t code);
// Bytes of one stored value, or 0 for the variable-length ones (Char, Decimal).
std::size_t FixedSize(PrimitiveType type);

Primitive ReadPrimitive(ByteReader& in, PrimitiveType type);
void WritePrimitive(ByteWriter& out, const Primitive& value);

// Why a slot of the declared type cannot hold the object (a C string), or nullptr when it can.
// Primitive slots hold raw values only, so every object is refused there.
const char* SlotRefusal(const MemberType& slot, const Object& target);

}  // namespace engine::nrbf
