/*
 * Turns a two-component vector into a class record and back. Writing fills a record against one
 * shared layout, while reading looks the members up by name and so depends on neither their order
 * nor the type name.
 */
#include "game/progress/Vector3SerializationSurrogate.h"

#include <memory>
#include <string>

#include "game/progress/SaveNames.h"

namespace save {

using engine::nrbf::ClassInfo;
using engine::nrbf::ClassObject;
using engine::nrbf::MemberType;
using engine::nrbf::Primitive;
using engine::nrbf::PrimitiveType;

const std::shared_ptr<const ClassInfo>& Vector3SerializationSurrogate::Layout() {
  // Built on the first call; every later record points at this same ClassInfo.
  static const std::shared_ptr<const ClassInfo> kLayout = std::make_shared<const ClassInfo>(ClassInfo{
      std::string(names::kVector2),
      std::string(names::kEngineLibrary),
      {{"x", MemberType::OfPrimitive(PrimitiveType::Single)}, {"y", MemberType::OfPrimitive(PrimitiveType::Single)}},
  });
  return kLayout;
}

ClassObject Vector3SerializationSurrogate::GetObjectData(engine::Vector2 v) {
  ClassObject record;
  record.info = Layout();
  // Values pair with the layout's members by position, so x has to stay first.
  record.values = {Primitive(v.x), Primitive(v.y)};
  record.inlineValue = true;
  return record;
}

std::optional<engine::Vector2> Vector3SerializationSurrogate::SetObjectData(const ClassObject& record) {
  const auto* x = record.Member("x");
  const auto* y = record.Member("y");
  const auto* px = x ? std::get_if<Primitive>(x) : nullptr;
  const auto* py = y ? std::get_if<Primitive>(y) : nullptr;
  // A missing member, a non-primitive value or a primitive of another type gives nullopt instead
  // of a bad dereference below.
  if (!px || !py || !px->get<float>() || !py->get<float>()) return std::nullopt;
  return engine::Vector2{*px->get<float>(), *py->get<float>()};
}

}  // namespace save
