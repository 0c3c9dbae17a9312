/*
 * Implements the lookups, comparisons and additions on the object graph. Add and AddString append
 * to objects and return the new index as an ObjectRef; the At methods turn such a reference back
 * into a pointer, or null if it does not fit.
 */
#include "engine/nrbf/Graph.h"

#include <array>
#include <bit>

namespace engine::nrbf {

PrimitiveType Primitive::type() const {
  // In the order of Primitive::Storage's alternatives.
  static constexpr std::array<PrimitiveType, std::variant_size_v<Storage>> kTypes = {
      PrimitiveType::Boolean, PrimitiveType::Byte,     PrimitiveType::Char,     PrimitiveType::Decimal,
      PrimitiveType::Double,  PrimitiveType::Int16,    PrimitiveType::Int32,    PrimitiveType::Int64,
      PrimitiveType::SByte,   PrimitiveType::Single,   PrimitiveType::TimeSpan, PrimitiveType::DateTime,
      PrimitiveType::UInt16,  PrimitiveType::UInt32,   PrimitiveType::UInt64,
  };
  // The variant index picks the entry: a Decimal is alternative 3, so kTypes[3] applies.
  // Reordering one list without the other gives wrong types.
  return kTypes[storage_.index()];
}

bool Primitive::operator==(const Primitive& other) const {
  if (storage_.index() != other.storage_.index()) return false;
  // The index check above guarantees that other holds a float too, so the dereference is valid.
  if (const float* f = get<float>()) return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(*other.get<float>());
  if (const double* d = get<double>()) return std::bit_cast<std::uint64_t>(*d) == std::bit_cast<std::uint64_t>(*other.get<double>());
  return storage_ == other.storage_;
}

std::optional<std::size_t> ClassInfo::IndexOf(std::string_view member) const {
  // If a name occurs twice, the first member wins.
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].name == member) return i;
  }
  return std::nullopt;
}

const Value* ClassObject::Member(std::string_view name) const {
  if (!info) return nullptr;
  auto i = info->IndexOf(name);
  // Guards against an object with fewer values than its class has members.
  if (!i || *i >= values.size()) return nullptr;
  return &values[*i];
}

ArrayObject ArrayObject::Of(MemberType itemType, std::vector<Value> items) {
  ArrayObject a;
  // The count is read before items is moved from below.
  a.lengths = {static_cast<std::int32_t>(items.size())};
  a.itemType = std::move(itemType);
  a.items = std::move(items);
  return a;
}

ObjectRef Graph::Add(ClassObject c) {
  // Growing the vector may move the objects, so pointers from the At methods do not survive an
  // Add; indices do.
  objects.push_back(Object{0, 0, std::move(c)});
  return {static_cast<std::uint32_t>(objects.size() - 1)};
}

ObjectRef Graph::Add(ArrayObject a) {
  objects.push_back(Object{0, 0, std::move(a)});
  return {static_cast<std::uint32_t>(objects.size() - 1)};
}

ObjectRef Graph::AddString(std::string text) {
  // Equal texts are not merged. To share one string between members, reuse the returned reference.
  objects.push_back(Object{0, 0, StringObject{std::move(text)}});
  return {static_cast<std::uint32_t>(objects.size() - 1)};
}

const Object* Graph::ObjectAt(const Value& v) const {
  const ObjectRef* ref = std::get_if<ObjectRef>(&v);
  // The index may come from another graph or from unchecked data, so it is tested before use.
  if (!ref || ref->index >= objects.size()) return nullptr;
  return &objects[ref->index];
}

const ClassObject* Graph::ClassAt(const Value& v) const {
  const Object* o = ObjectAt(v);
  return o ? std::get_if<ClassObject>(&o->body) : nullptr;
}

const ArrayObject* Graph::ArrayAt(const Value& v) const {
  const Object* o = ObjectAt(v);
  return o ? std::get_if<ArrayObject>(&o->body) : nullptr;
}

const StringObject* Graph::StringAt(const Value& v) const {
  const Object* o = ObjectAt(v);
  return o ? std::get_if<StringObject>(&o->body) : nullptr;
}

}  // namespace engine::nrbf
