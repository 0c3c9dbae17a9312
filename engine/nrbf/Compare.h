#pragma once
// Whether two graphs stand for the same data: the same shape reachable from the root, equal values
// (floats by bit pattern) and the same sharing (one object in one graph is one object in the other).
// Object order, stream ids and offsets do not matter.
#include "engine/nrbf/Graph.h"

namespace engine::nrbf {

bool SameGraph(const Graph& a, const Graph& b);

}  // namespace engine::nrbf
