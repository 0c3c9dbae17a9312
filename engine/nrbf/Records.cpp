/*
 * Converts single primitive values to and from their stream bytes, and judges whether an object
 * fits a slot of a declared type. Reading and writing mirror each other, so a change to one stored
 * form has to be made on both sides. Malformed input is raised as a WireError through ByteReader,
 * while a refused slot only returns its reason and leaves raising the error to the caller.
 */
#include "engine/nrbf/Records.h"

#include <bit>
#include <string>

namespace engine::nrbf {

// The range test comes before the cast, so code that switches on the enum meets only the 15
// accepted codes: 1 to 16 without 4.
std::optional<PrimitiveType> PrimitiveTypeFromCode(std::uint8_t code) {
  if (code < 1 || code > 16 || code == 4) return std::nullopt;
  return static_cast<PrimitiveType>(code);
}

std::size_t FixedSize(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte: return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16: return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single: return 4;
    case PrimitiveType::Double:
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime: return 8;
    // A Char takes 1 to 3 bytes and a Decimal is length-prefixed text, so their size is known only
    // by reading them. A caller must test for 0 before multiplying or dividing by the result.
    case PrimitiveType::Char:
    case PrimitiveType::Decimal: return 0;
  }
  return 0;
}

namespace {

bool IsContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// One UTF-16 unit as 1-3 bytes of UTF-8 in shortest form. Surrogate halves are taken as they
// come (3 bytes), since a Char holds a single unit.
char16_t ReadChar(ByteReader& in) {
  // Kept so that an error points at the first byte of the character, not at the place where
  // reading stopped.
  const std::size_t start = in.Offset();
  std::uint8_t b0 = in.U8();
  if (b0 < 0x80) return b0;
  // Lead bytes C0 and C1 are left out because they could only spell values below 0x80, which have
  // a one-byte form. C3 A9 gives (3 << 6) | 0x29 = 0xE9.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    std::uint8_t b1 = in.U8();
    if (!IsContinuation(b1)) ByteReader::FailAt(start, "malformed UTF-8 in a Char");
    return static_cast<char16_t>(((b0 & 0x1F) << 6) | (b1 & 0x3F));
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    std::uint8_t b1 = in.U8();
    std::uint8_t b2 = in.U8();
    // After E0, a second byte below A0 would spell a value under 0x800, which fits in two bytes.
    // E2 82 AC passes and gives 0x2000 | 0x80 | 0x2C = 0x20AC.
    if (!IsContinuation(b1) || !IsContinuation(b2) || (b0 == 0xE0 && b1 < 0xA0)) {
      ByteReader::FailAt(start, "malformed UTF-8 in a Char");
    }
    return static_cast<char16_t>(((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
  }
  // Stray continuation bytes, C0, C1 and everything from F0 up end here. A four-byte sequence
  // stands for a code point that needs two UTF-16 units, which one Char cannot hold.
  ByteReader::FailAt(start, "malformed UTF-8 in a Char");
}

// Picks the shortest form, the only one ReadChar accepts: up to 0x7F one byte, up to 0x7FF two,
// the rest three. A lone surrogate such as 0xD800 becomes ED A0 80 and reads back unchanged.
void WriteChar(ByteWriter& out, char16_t c) {
  if (c < 0x80) {
    out.U8(static_cast<std::uint8_t>(c));
  } else if (c < 0x800) {
    out.U8(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
    out.U8(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
  } else {
    out.U8(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
    out.U8(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
    out.U8(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

Primitive ReadPrimitive(ByteReader& in, PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean: {
      std::uint8_t b = in.U8();
      // U8 has already stepped past the byte, hence the minus 1 to report its own position.
      if (b > 1) ByteReader::FailAt(in.Offset() - 1, "Boolean byte " + std::to_string(b) + " is neither 0 nor 1");
      return Primitive(b == 1);
    }
    case PrimitiveType::Byte: return Primitive(in.U8());
    case PrimitiveType::SByte: return Primitive(static_cast<std::int8_t>(in.U8()));
    case PrimitiveType::Char: return Primitive(ReadChar(in));
    case PrimitiveType::Decimal: return Primitive(Decimal{in.Lps()});
    // Copying the bits instead of converting the number keeps negative zero and NaN payloads
    // intact.
    case PrimitiveType::Double: return Primitive(std::bit_cast<double>(in.U64()));
    case PrimitiveType::Single: return Primitive(std::bit_cast<float>(in.U32()));
    case PrimitiveType::Int16: return Primitive(static_cast<std::int16_t>(in.U16()));
    case PrimitiveType::UInt16: return Primitive(in.U16());
    case PrimitiveType::Int32: return Primitive(in.I32());
    case PrimitiveType::UInt32: return Primitive(in.U32());
    case PrimitiveType::Int64: return Primitive(static_cast<std::int64_t>(in.U64()));
    case PrimitiveType::UInt64: return Primitive(in.U64());
    case PrimitiveType::TimeSpan: return Primitive(TimeSpan{static_cast<std::int64_t>(in.U64())});
    case PrimitiveType::DateTime: return Primitive(DateTime{in.U64()});
  }
  // Reached only when the enum holds a value without a case above; no byte has been consumed then.
  in.Fail("invalid primitive type");
}

void WritePrimitive(ByteWriter& out, const Primitive& value) {
  // The branch follows from the type the value holds. No type code is written here: where the
  // record needs one, the caller writes it first. A new alternative in the storage needs a branch
  // here and a case in ReadPrimitive.
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) out.U8(v ? 1 : 0);
        else if constexpr (std::is_same_v<T, std::uint8_t>) out.U8(v);
        else if constexpr (std::is_same_v<T, std::int8_t>) out.U8(static_cast<std::uint8_t>(v));
        else if constexpr (std::is_same_v<T, char16_t>) WriteChar(out, v);
        else if constexpr (std::is_same_v<T, Decimal>) out.Lps(v.text());
        else if constexpr (std::is_same_v<T, double>) out.U64(std::bit_cast<std::uint64_t>(v));
        else if constexpr (std::is_same_v<T, float>) out.U32(std::bit_cast<std::uint32_t>(v));
        else if constexpr (std::is_same_v<T, std::int16_t>) out.U16(static_cast<std::uint16_t>(v));
        else if constexpr (std::is_same_v<T, std::uint16_t>) out.U16(v);
        else if constexpr (std::is_same_v<T, std::int32_t>) out.U32(static_cast<std::uint32_t>(v));
        else if constexpr (std::is_same_v<T, std::uint32_t>) out.U32(v);
        else if constexpr (std::is_same_v<T, std::int64_t>) out.U64(static_cast<std::uint64_t>(v));
        else if constexpr (std::is_same_v<T, std::uint64_t>) out.U64(v);
        else if constexpr (std::is_same_v<T, TimeSpan>) out.U64(static_cast<std::uint64_t>(v.ticks));
        else if constexpr (std::is_same_v<T, DateTime>) out.U64(v.raw);
      },
      value.storage());
}

namespace {

bool IsPlainSingle(const ArrayObject& a) {
  return a.shape == ArrayShape::Single && a.lengths.size() == 1 && a.lowerBounds.empty();
}

}  // namespace

// The writer raises the returned text as its error, so each text has to make sense on its own.
const char* SlotRefusal(const MemberType& slot, const Object& target) {
  const ArrayObject* array = target.array();
  switch (slot.kind) {
    case BinaryType::Primitive: return "a primitive slot cannot hold an object";
    case BinaryType::String:
      return std::holds_alternative<StringObject>(target.body) ? nullptr : "a string slot holds a non-string";
    // Any object passes, because no type name or library is compared here.
    case BinaryType::Object:
    case BinaryType::SystemClass:
    case BinaryType::Class: return nullptr;
    case BinaryType::PrimitiveArray:
      // The item type must match exactly: an Int32 array is refused in a slot declared as an Int64
      // array.
      if (!array || !IsPlainSingle(*array) || array->itemType.kind != BinaryType::Primitive ||
          array->itemType.primitive != slot.primitive) {
        return "a primitive-array slot holds something else";
      }
      return nullptr;
    case BinaryType::StringArray:
      if (!array || !IsPlainSingle(*array) || array->itemType.kind != BinaryType::String) {
        return "a string-array slot holds something else";
      }
      return nullptr;
    case BinaryType::ObjectArray:
      // Only items declared as Object qualify. An array of a named class or of strings is refused
      // here, though a plain Object slot would take it.
      if (!array || !IsPlainSingle(*array) || array->itemType.kind != BinaryType::Object) {
        return "an object-array slot holds something else";
      }
      return nullptr;
  }
  return "invalid binary type";
}

}  // namespace engine::nrbf
