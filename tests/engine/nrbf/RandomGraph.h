#pragma once
// Seeded random object graphs that use every part of the format: all primitive types (NaN
// payloads, -0.0, surrogate chars), shared strings, cycles, inline values, repeated and
// same-named classes, every array shape, nulls and null runs.
#include <cstdint>

#include "engine/nrbf/Graph.h"

engine::nrbf::Graph RandomGraph(std::uint32_t seed);
