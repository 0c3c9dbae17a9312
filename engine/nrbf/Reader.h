#pragma once
// Reads an NRBF stream into an object graph. Accepts both writer lineages (negative or positive
// ids for inline values, every null-run form) and any class, member and library names.
#include <cstddef>
#include <string_view>

#include "engine/nrbf/Graph.h"
#include "engine/nrbf/Records.h"
#include "engine/nrbf/Result.h"

namespace engine::nrbf {

struct DecodeOptions {
  // Bytes after MessageEnd make the stream malformed unless allowed; a well-formed file ends there.
  bool allowTrailingBytes = false;
  // Inline values (enums, structs) inside inline values, deeper than this, are refused.
  std::size_t maxNesting = kDefaultMaxNesting;
  // Array items that null-run records may stand for, over the whole stream. A run costs a few
  // bytes for up to 2^31 items, so this bounds what a tiny hostile stream can make us allocate.
  std::size_t maxNullRunItems = std::size_t{1} << 20;
};

// The graph, or the offset and reason of the first problem. Never throws.
// Not supported (reported as errors): class records without member types (written only with
// FormatterTypeStyle.TypesWhenNeeded) and remoting messages.
Result<Graph> Decode(std::string_view bytes, const DecodeOptions& options = {});

}  // namespace engine::nrbf
