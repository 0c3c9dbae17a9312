// Memory that decoding a save file takes, against the file's size: the largest file the game
// accepts (SaveFiles::kMaxBytes) as one Boolean array, and a full levels file (30 levels x 20
// strokes x 100 points). Every allocation of the process is counted here (operator new below), so
// the figure is the peak of live heap bytes while one decode runs, less what was live before it.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/nrbf/Reader.h"
#include "FullLevels.h"
#include "game/progress/SaveCodec.h"
#include "game/progress/SaveFiles.h"

namespace {

std::size_t gLive = 0;
std::size_t gPeak = 0;

void* Counted(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  gLive += malloc_usable_size(p);
  gPeak = std::max(gPeak, gLive);
  return p;
}

void Uncounted(void* p) {
  if (!p) return;
  gLive -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return Counted(size); }
void* operator new[](std::size_t size) { return Counted(size); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }

namespace {

// A colours file just inside the size limit: one Boolean array, every tenth colour owned.
std::string LargestFlagFile() {
  constexpr std::size_t kStreamOverhead = 64;  // header, array record and MessageEnd
  std::vector<bool> flags(SaveFiles::kMaxBytes - kStreamOverhead);
  for (std::size_t i = 0; i < flags.size(); i += 10) flags[i] = true;
  return save::EncodeColorsData(flags);
}

std::size_t PeakBytes(const std::function<void()>& decode) {
  const std::size_t before = gLive;
  gPeak = gLive;
  decode();
  return gPeak - before;
}

void Report(const char* what, const std::string& bytes, const std::function<bool(std::string_view)>& decode) {
  bool ok = true;
  auto run = [&] { ok = decode(bytes); };
  const std::size_t peak = PeakBytes(run);
  std::printf("%-32s file %7.3f MiB  peak heap %8.3f MiB  ratio %6.2f%s\n", what,
              static_cast<double>(bytes.size()) / (1 << 20), static_cast<double>(peak) / (1 << 20),
              static_cast<double>(peak) / static_cast<double>(bytes.size()), ok ? "" : "  DECODE FAILED");
}

}  // namespace

int main() {
  const std::string flags = LargestFlagFile();
  const std::string levels = save::EncodeLevelsData(FullLevels());
  Report("Boolean array: graph", flags, [](std::string_view b) { return engine::nrbf::Decode(b).ok(); });
  Report("Boolean array: ColorsData", flags, [](std::string_view b) { return save::DecodeColorsData(b).ok(); });
  Report("full levels file: graph", levels, [](std::string_view b) { return engine::nrbf::Decode(b).ok(); });
  Report("full levels file: LevelsData", levels, [](std::string_view b) { return save::DecodeLevelsData(b).ok(); });
  return 0;
}
