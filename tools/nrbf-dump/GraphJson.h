#pragma once
// An NRBF object graph as JSON for people reading save files.
//
// Classes: {"$id", "$class", "$library" (absent for the system library), "members": {name: value}}.
// Arrays:  {"$id", "$array": item type, "$library" for class items, "lengths" and "lowerBounds"
//           when not a plain one-dimensional array, "items": [...]}.
// Strings are JSON strings, primitives JSON numbers and booleans (Char and Decimal as strings,
// NaN and infinities as "NaN", "Infinity", "-Infinity", TimeSpan and DateTime as {"$type", ...}).
// An object is written out where it is first met; later mentions, and objects nested too deeply
// to write in place, are {"$ref": id}, the latter listed under "objects" by id.
#include <iosfwd>

#include "engine/nrbf/Graph.h"

void WriteGraphJson(const engine::nrbf::Graph& graph, std::ostream& out);
