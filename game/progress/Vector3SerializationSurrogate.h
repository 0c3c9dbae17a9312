#pragma once
// The level file's serialization surrogate for the engine's two-component vector: it writes the
// members "x" and "y" (32-bit floats, in that order) and builds a new vector from them on reading.
#include <memory>
#include <optional>

#include "engine/core/Math.h"
#include "engine/nrbf/Graph.h"

namespace save {

class Vector3SerializationSurrogate {
 public:
  // The serialized vector type with its members x and y.
  static const std::shared_ptr<const engine::nrbf::ClassInfo>& Layout();
  // The vector as an inline value record of the serialized vector type.
  static engine::nrbf::ClassObject GetObjectData(engine::Vector2 v);
  // The vector from any record with Single members "x" and "y", whatever its type name.
  static std::optional<engine::Vector2> SetObjectData(const engine::nrbf::ClassObject& record);
};

}  // namespace save
