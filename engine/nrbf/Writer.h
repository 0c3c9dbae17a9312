#pragma once
// Writes an object graph the way .NET's BinaryFormatter (Microsoft's lineage, default
// TypesAlways) lays it out: one id counter shared by objects and libraries, breadth-first
// top-level objects, inline value types with negative ids, ClassWithId for repeated classes,
// a BinaryLibrary right before the first record that needs it, null runs in single arrays.
#include <string>

#include "engine/nrbf/Graph.h"
#include "engine/nrbf/Result.h"

namespace engine::nrbf {

// The stream, or what is inconsistent in the graph (a value that its declared type cannot hold,
// a length that does not match the items, values nested too deeply or containing themselves).
// Strings are shared exactly where the graph shares one string object. Never throws.
Result<std::string> Encode(const Graph& graph);

}  // namespace engine::nrbf
