#pragma once
// What the reader and the writer promise each other: a stream the reader accepts writes back,
// reads back as the same graph, and writes again as the same bytes. Shared by the fuzzer and the
// corpus test, so every finding is checked the same way in both.
#include <string>
#include <string_view>

#include "engine/nrbf/Compare.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"

namespace nrbftest {

// Empty when the promise holds (or the reader refuses the stream), else what broke.
inline std::string Disagreement(std::string_view stream) {
  using namespace engine::nrbf;
  auto graph = Decode(stream);
  if (!graph) return {};
  auto bytes = Encode(*graph);
  if (!bytes) return "read, but the writer refuses it: " + bytes.error().Describe();
  auto back = Decode(*bytes);
  if (!back) return "written, but the reader refuses it: " + back.error().Describe();
  if (!SameGraph(*graph, *back)) return "written and read back as another graph";
  auto again = Encode(*back);
  if (!again || *again != *bytes) return "written twice as different bytes";
  return {};
}

}  // namespace nrbftest
