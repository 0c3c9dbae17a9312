// libFuzzer target: the reader must never crash, and whatever it accepts must write and read back
// as the same graph and the same bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/nrbf/Compare.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace engine::nrbf;
  auto graph = Decode(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!graph) return 0;
  auto bytes = Encode(*graph);
  if (!bytes) __builtin_trap();
  auto back = Decode(*bytes);
  if (!back || !SameGraph(*graph, *back)) __builtin_trap();
  auto again = Encode(*back);
  if (!again || *again != *bytes) __builtin_trap();
  return 0;
}
