#pragma once
// The object graph an NRBF stream stands for: what the reader produces and the writer consumes.
// Objects live in one vector and refer to each other by index, so cycles and shared objects
// (the same string instance in two members) are plain data.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine::nrbf {

// PrimitiveTypeEnumeration; 4 is unused, 17 and 18 exist only in remoting messages.
enum class PrimitiveType : std::uint8_t {
  Boolean = 1, Byte = 2, Char = 3, Decimal = 5, Double = 6, Int16 = 7, Int32 = 8, Int64 = 9,
  SByte = 10, Single = 11, TimeSpan = 12, DateTime = 13, UInt16 = 14, UInt32 = 15, UInt64 = 16,
};

// BinaryTypeEnumeration: the declared type of a member or of an array's items.
enum class BinaryType : std::uint8_t {
  Primitive = 0, String = 1, Object = 2, SystemClass = 3, Class = 4,
  ObjectArray = 5, StringArray = 6, PrimitiveArray = 7,
};

// The text as stored, e.g. "-1.5". Held behind a pointer: decimals are rare, and inline the text
// made every stored value (a Boolean array's items too) 48 bytes instead of 24.
class Decimal {
 public:
  Decimal() = default;
  explicit Decimal(std::string text) : text_(std::make_unique<std::string>(std::move(text))) {}
  Decimal(const Decimal& other) : text_(other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr) {}
  Decimal& operator=(const Decimal& other) {
    if (this != &other) text_ = other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr;
    return *this;
  }
  Decimal(Decimal&&) noexcept = default;
  Decimal& operator=(Decimal&&) noexcept = default;
  const std::string& text() const {
    static const std::string kEmpty;
    return text_ ? *text_ : kEmpty;
  }
  bool operator==(const Decimal& other) const { return text() == other.text(); }

 private:
  std::unique_ptr<std::string> text_;
};
struct TimeSpan {
  std::int64_t ticks = 0;
  bool operator==(const TimeSpan&) const = default;
};
struct DateTime {
  std::uint64_t raw = 0;  // ticks in bits 0-61, kind in bits 62-63
  bool operator==(const DateTime&) const = default;
};

using PrimitiveStorage = std::variant<bool, std::uint8_t, char16_t, Decimal, double, std::int16_t, std::int32_t,
                                      std::int64_t, std::int8_t, float, TimeSpan, DateTime, std::uint16_t,
                                      std::uint32_t, std::uint64_t>;

template <class T, class Variant>
struct IsAlternativeOf;
template <class T, class... Ts>
struct IsAlternativeOf<T, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<T, Ts> || ...)> {};

// One primitive value; the C++ type of the stored alternative names its PrimitiveType
// (char16_t is Char: one UTF-16 unit).
class Primitive {
 public:
  using Storage = PrimitiveStorage;

  template <class T>
    requires IsAlternativeOf<T, PrimitiveStorage>::value
  explicit Primitive(T value) : storage_(std::in_place_type<T>, std::move(value)) {}

  PrimitiveType type() const;
  template <class T>
  const T* get() const { return std::get_if<T>(&storage_); }
  const Storage& storage() const { return storage_; }

  // Floating-point values compare by bit pattern, so NaN payloads and -0.0 survive round trips.
  bool operator==(const Primitive& other) const;

 private:
  Storage storage_;
};

struct Null {
  bool operator==(const Null&) const = default;
};
struct ObjectRef {
  std::uint32_t index = 0;  // into Graph::objects
  bool operator==(const ObjectRef&) const = default;
};
// What a member or an array item holds.
using Value = std::variant<Null, Primitive, ObjectRef>;
// Members and object-array items hold one Value each.
static_assert(sizeof(Value) <= 24);

struct MemberType {
  BinaryType kind = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::Boolean;  // Primitive and PrimitiveArray only
  std::string typeName;                               // SystemClass and Class only
  std::string library;                                // Class only

  static MemberType OfPrimitive(PrimitiveType t) { return {BinaryType::Primitive, t, {}, {}}; }
  static MemberType OfString() { return {BinaryType::String, PrimitiveType::Boolean, {}, {}}; }
  static MemberType OfObject() { return {BinaryType::Object, PrimitiveType::Boolean, {}, {}}; }
  static MemberType OfSystemClass(std::string name) {
    return {BinaryType::SystemClass, PrimitiveType::Boolean, std::move(name), {}};
  }
  static MemberType OfClass(std::string name, std::string library) {
    return {BinaryType::Class, PrimitiveType::Boolean, std::move(name), std::move(library)};
  }
  static MemberType OfPrimitiveArray(PrimitiveType t) { return {BinaryType::PrimitiveArray, t, {}, {}}; }
  static MemberType OfStringArray() { return {BinaryType::StringArray, PrimitiveType::Boolean, {}, {}}; }
  static MemberType OfObjectArray() { return {BinaryType::ObjectArray, PrimitiveType::Boolean, {}, {}}; }
  bool operator==(const MemberType&) const = default;
};

struct MemberInfo {
  std::string name;
  MemberType type;
  bool operator==(const MemberInfo&) const = default;
};

// A class's metadata as a class record carries it; objects of one class share one ClassInfo.
struct ClassInfo {
  std::string name;     // CLR full name
  std::string library;  // assembly name; empty for the system library
  std::vector<MemberInfo> members;
  std::optional<std::size_t> IndexOf(std::string_view member) const;
  bool operator==(const ClassInfo&) const = default;
};

struct ClassObject {
  std::shared_ptr<const ClassInfo> info;
  std::vector<Value> values;  // one per member, in member order
  // A value type (enum, struct) written in the slot that holds it rather than referenced.
  bool inlineValue = false;
  // The value of a member by name, or nullptr.
  const Value* Member(std::string_view name) const;
};

template <class Variant>
struct ColumnsOf;
template <class... Ts>
struct ColumnsOf<std::variant<Ts...>> {
  using type = std::variant<std::vector<Ts>...>;
};

// The items of an array declared to hold one primitive type, kept contiguously in their C++ form
// (a Boolean takes one bit, an Int32 four bytes, a Double eight), not as one 24-byte Value each:
// a 4 MiB Boolean array decoded to 96 MiB as Values.
class PrimitiveItems {
 public:
  using Columns = ColumnsOf<PrimitiveStorage>::type;

  PrimitiveItems() : PrimitiveItems(PrimitiveType::Boolean) {}
  explicit PrimitiveItems(PrimitiveType type);
  template <class T>
    requires IsAlternativeOf<T, PrimitiveStorage>::value
  explicit PrimitiveItems(std::vector<T> values) : columns_(std::in_place_type<std::vector<T>>, std::move(values)) {}

  PrimitiveType type() const;
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  void reserve(std::size_t n);
  // Appends the value; false (nothing appended) when it is of another type.
  bool Append(const Primitive& value);
  Primitive At(std::size_t i) const;
  // The items when they are of type T, or nullptr.
  template <class T>
  const std::vector<T>* get() const { return std::get_if<std::vector<T>>(&columns_); }

  // By bit pattern, as Primitive compares; two empty columns are equal whatever their type.
  bool operator==(const PrimitiveItems& other) const;

 private:
  Columns columns_;
};

enum class ArrayShape : std::uint8_t { Single, Jagged, Rectangular };

struct ArrayObject {
  ArrayShape shape = ArrayShape::Single;
  std::vector<std::int32_t> lengths;      // one per dimension
  std::vector<std::int32_t> lowerBounds;  // empty when every bound is 0
  MemberType itemType;
  // Row-major. When itemType is Primitive the items are in `primitives` and this stays empty; the
  // writer refuses a primitive array with items here (a null, or a value of another type).
  std::vector<Value> items;
  PrimitiveItems primitives;

  // Items of either kind.
  std::size_t size() const { return itemType.kind == BinaryType::Primitive ? primitives.size() + items.size() : items.size(); }

  // A one-dimensional, zero-based array of the given items. Primitives of a primitive item type go
  // to `primitives` when every item is one of that type.
  static ArrayObject Of(MemberType itemType, std::vector<Value> items);
  static ArrayObject Of(PrimitiveItems items);
};

struct StringObject {
  std::string value;  // UTF-8 bytes as stored
};

// An array kept out of line and copied deeply, like a value. Arrays are few and large, class
// records many and small: held inline, an array made every object of a graph 224 bytes, and a full
// levels file is 63,000 objects, nearly all of them two-float points.
class ArrayBox {
 public:
  ArrayBox(ArrayObject a) : p_(std::make_unique<ArrayObject>(std::move(a))) {}  // NOLINT: a box is its array
  ArrayBox(const ArrayBox& other) : p_(std::make_unique<ArrayObject>(*other.p_)) {}
  ArrayBox& operator=(const ArrayBox& other) {
    if (this != &other) p_ = std::make_unique<ArrayObject>(*other.p_);
    return *this;
  }
  ArrayBox(ArrayBox&&) noexcept = default;
  ArrayBox& operator=(ArrayBox&&) noexcept = default;
  ArrayObject& operator*() const { return *p_; }
  ArrayObject* operator->() const { return p_.get(); }

 private:
  std::unique_ptr<ArrayObject> p_;
};

struct Object {
  std::int32_t id = 0;      // id in the stream it was read from; the writer assigns its own
  std::size_t offset = 0;   // where its record starts in the stream it was read from
  std::variant<ClassObject, ArrayBox, StringObject> body;

  // The body when it is an array, or nullptr.
  ArrayObject* array() {
    auto* box = std::get_if<ArrayBox>(&body);
    return box ? &**box : nullptr;
  }
  const ArrayObject* array() const {
    const auto* box = std::get_if<ArrayBox>(&body);
    return box ? &**box : nullptr;
  }
};

struct Graph {
  // A deque, not a vector: a vector's growth held the old and the new block at once, which was most
  // of the peak while a full levels file (63,000 objects) decoded.
  std::deque<Object> objects;
  std::uint32_t root = 0;

  ObjectRef Add(ClassObject c);
  ObjectRef Add(ArrayObject a);
  ObjectRef AddString(std::string text);

  // The object a value refers to as the given kind, or nullptr (null, primitive, other kind).
  const ClassObject* ClassAt(const Value& v) const;
  const ArrayObject* ArrayAt(const Value& v) const;
  const StringObject* StringAt(const Value& v) const;
  const Object* ObjectAt(const Value& v) const;
};

}  // namespace engine::nrbf
