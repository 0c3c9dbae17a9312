// libFuzzer target: the reader must never crash, and whatever it accepts must write and read back
// as the same graph and the same bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Agreement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!nrbftest::Disagreement(std::string_view(reinterpret_cast<const char*>(data), size)).empty()) __builtin_trap();
  return 0;
}
