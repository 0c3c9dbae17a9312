/*
 * Maps between the C++ alternative held by a primitive, or by a whole column of them, and its
 * PrimitiveType, and gives the graph its comparisons, lookups and builders. The variant index is
 * the shared key: kTypes turns it into a type, and equal indices are checked before two values or
 * columns are read as one C++ type. Add and AddString append to the graph and hand back an index,
 * which ObjectAt turns into a pointer again; the typed lookups go through ObjectAt and then narrow
 * by kind.
 */
#include "engine/nrbf/Graph.h"

#include <array>
#include <bit>
#include <cstring>

namespace engine::nrbf {

namespace {

// In the order of PrimitiveStorage's alternatives.
constexpr std::array<PrimitiveType, std::variant_size_v<PrimitiveStorage>> kTypes = {
    PrimitiveType::Boolean, PrimitiveType::Byte,     PrimitiveType::Char,     PrimitiveType::Decimal,
    PrimitiveType::Double,  PrimitiveType::Int16,    PrimitiveType::Int32,    PrimitiveType::Int64,
    PrimitiveType::SByte,   PrimitiveType::Single,   PrimitiveType::TimeSpan, PrimitiveType::DateTime,
    PrimitiveType::UInt16,  PrimitiveType::UInt32,   PrimitiveType::UInt64,
};

// Walks kTypes at compile-time indices until one matches, since in_place_index needs a constant.
// For Byte, I = 0 is Boolean and does not match, so I = 1 builds an empty vector of uint8_t. The
// last alternative is taken without a test, which ends the recursion.
template <std::size_t I = 0>
PrimitiveItems::Columns EmptyColumn(PrimitiveType type) {
  if constexpr (I + 1 < kTypes.size()) {
    if (kTypes[I] != type) return EmptyColumn<I + 1>(type);
  }
  return PrimitiveItems::Columns(std::in_place_index<I>);
}

// With == a NaN would differ from itself and 0.0 would equal -0.0, so floating-point columns
// compare as raw memory. The empty check keeps a null data() out of memcmp.
template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
  } else {
    return a == b;
  }
}

}  // namespace

PrimitiveType Primitive::type() const { return kTypes[storage_.index()]; }

PrimitiveItems::PrimitiveItems(PrimitiveType type) : columns_(EmptyColumn(type)) {}

PrimitiveType PrimitiveItems::type() const { return kTypes[columns_.index()]; }

std::size_t PrimitiveItems::size() const {
  return std::visit([](const auto& column) { return column.size(); }, columns_);
}

void PrimitiveItems::reserve(std::size_t n) {
  std::visit([n](auto& column) { column.reserve(n); }, columns_);
}

bool PrimitiveItems::Append(const Primitive& value) {
  // The index check makes get<T>() non-null for the column visited below.
  if (value.storage().index() != columns_.index()) return false;
  std::visit(
      [&value](auto& column) {
        using T = typename std::decay_t<decltype(column)>::value_type;
        column.push_back(*value.get<T>());
      },
      columns_);
  return true;
}

Primitive PrimitiveItems::At(std::size_t i) const {
  return std::visit(
      [i](const auto& column) {
        using T = typename std::decay_t<decltype(column)>::value_type;
        // at() throws std::out_of_range when i is not below size().
        return Primitive(T(column.at(i)));
      },
      columns_);
}

bool PrimitiveItems::operator==(const PrimitiveItems& other) const {
  if (empty() && other.empty()) return true;
  // Past this line both sides hold the same Column, so std::get cannot throw.
  if (columns_.index() != other.columns_.index()) return false;
  return std::visit(
      [&other](const auto& column) {
        using Column = std::decay_t<decltype(column)>;
        return SameBits(column, std::get<Column>(other.columns_));
      },
      columns_);
}

bool Primitive::operator==(const Primitive& other) const {
  if (storage_.index() != other.storage_.index()) return false;
  // 0.0f is 0x00000000 and -0.0f is 0x80000000, so they differ here although == calls them equal.
  if (const float* f = get<float>()) return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(*other.get<float>());
  if (const double* d = get<double>()) return std::bit_cast<std::uint64_t>(*d) == std::bit_cast<std::uint64_t>(*other.get<double>());
  return storage_ == other.storage_;
}

std::optional<std::size_t> ClassInfo::IndexOf(std::string_view member) const {
  // With duplicate names the first member wins.
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].name == member) return i;
  }
  return std::nullopt;
}

const Value* ClassObject::Member(std::string_view name) const {
  if (!info) return nullptr;
  auto i = info->IndexOf(name);
  // values can be shorter than the member list, for instance while an object is still being
  // filled.
  if (!i || *i >= values.size()) return nullptr;
  return &values[*i];
}

ArrayObject ArrayObject::Of(MemberType itemType, std::vector<Value> items) {
  ArrayObject a;
  a.lengths = {static_cast<std::int32_t>(items.size())};
  a.itemType = std::move(itemType);
  if (a.itemType.kind == BinaryType::Primitive) {
    PrimitiveItems compact(a.itemType.primitive);
    compact.reserve(items.size());
    bool all = true;
    // Append copies, so items is still whole if a later one does not fit. For Int32 and the items
    // {1, Null}, 1 is appended, Null stops the loop, the column is dropped and both go to items.
    // An empty list keeps all true and yields an empty column of the declared type.
    for (const Value& item : items) {
      const auto* p = std::get_if<Primitive>(&item);
      all = p && compact.Append(*p);
      if (!all) break;
    }
    if (all) {
      a.primitives = std::move(compact);
      return a;
    }
  }
  a.items = std::move(items);
  return a;
}

ArrayObject ArrayObject::Of(PrimitiveItems items) {
  ArrayObject a;
  a.lengths = {static_cast<std::int32_t>(items.size())};
  a.itemType = MemberType::OfPrimitive(items.type());
  a.primitives = std::move(items);
  return a;
}

// Id and offset stay 0 because the object was read from no stream.
ObjectRef Graph::Add(ClassObject c) {
  objects.push_back(Object{0, 0, std::move(c)});
  return {static_cast<std::uint32_t>(objects.size() - 1)};
}

ObjectRef Graph::Add(ArrayObject a) {
  objects.push_back(Object{0, 0, std::move(a)});
  return {static_cast<std::uint32_t>(objects.size() - 1)};
}

ObjectRef Graph::AddString(std::string text) {
  objects.push_back(Object{0, 0, StringObject{std::move(text)}});
  return {static_cast<std::uint32_t>(objects.size() - 1)};
}

const Object* Graph::ObjectAt(const Value& v) const {
  const ObjectRef* ref = std::get_if<ObjectRef>(&v);
  // An index past the end gives nullptr, as a null or a primitive does. Appending to the deque
  // leaves pointers returned earlier valid.
  if (!ref || ref->index >= objects.size()) return nullptr;
  return &objects[ref->index];
}

const ClassObject* Graph::ClassAt(const Value& v) const {
  const Object* o = ObjectAt(v);
  return o ? std::get_if<ClassObject>(&o->body) : nullptr;
}

const ArrayObject* Graph::ArrayAt(const Value& v) const {
  const Object* o = ObjectAt(v);
  return o ? o->array() : nullptr;
}

const StringObject* Graph::StringAt(const Value& v) const {
  const Object* o = ObjectAt(v);
  return o ? std::get_if<StringObject>(&o->body) : nullptr;
}

}  // namespace engine::nrbf
