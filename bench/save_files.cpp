// Encoding and decoding the level file at full size: 30 levels x 20 strokes x 100 points.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <filesystem>

#include "engine/core/Files.h"
#include "FullLevels.h"
#include "game/progress/SaveCodec.h"

namespace {

void BM_EncodeLevelsData(benchmark::State& state) {
  const auto levels = FullLevels();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The string is created and freed inside the loop, so its allocation is part of the measured
    // cost.
    std::string out = save::EncodeLevelsData(levels);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  // The input is the same in each iteration, so the last size times the iteration count is the
  // total.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_EncodeLevelsData)->Unit(benchmark::kMillisecond);

void BM_DecodeLevelsData(benchmark::State& state) {
  // Encoded ahead of the loop, so that only decoding is timed.
  const std::string bytes = save::EncodeLevelsData(FullLevels());
  for (auto _ : state) {
    auto levels = save::DecodeLevelsData(bytes);
    // A failed decode is reported as an error with the codec's message, so it can't pass for a
    // fast result.
    if (!levels) state.SkipWithError(levels.error().message.c_str());
    benchmark::DoNotOptimize(levels);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeLevelsData)->Unit(benchmark::kMillisecond);

// The reference for the saving target: the same bytes written with write, fsync and rename.
bool WriteFsyncRename(const std::string& bytes, const std::string& tmp, const std::string& target) {
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The chain stops at the first failure, and a short write counts as one. The fsync comes before
  // the rename so that, after a crash, the target's name does not lead to data that had not
  // reached the disk.
  bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  // Runs after a failed write or fsync too; only a failed open leaves nothing to close.
  if (fd >= 0) ::close(fd);
  // An unsuccessful write skips the rename, so an earlier target stays as it was. Both paths must
  // be on one file system, which holds here because callers put them in the same folder.
  return ok && std::rename(tmp.c_str(), target.c_str()) == 0;
}

void BM_WriteFsyncRenameReference(benchmark::State& state) {
  // Encoding stays outside the loop, unlike in the game's save below, so this is the bare cost of
  // the disk.
  const std::string bytes = save::EncodeLevelsData(FullLevels());
  const auto dir = std::filesystem::temp_directory_path();
  const std::string tmp = (dir / "pellavia-bench-levels.tmp").string();
  const std::string target = (dir / "pellavia-bench-levels.pv").string();
  for (auto _ : state) {
    if (!WriteFsyncRename(bytes, tmp, target)) state.SkipWithError("write failed");
  }
  std::remove(target.c_str());
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_WriteFsyncRenameReference)->Unit(benchmark::kMillisecond);

// What saving the levels costs in the game: encoding plus the atomic write (temporary file, fsync,
// rename), against the reference above.
void BM_SaveLevelsEncodeAndWriteAtomic(benchmark::State& state) {
  const auto levels = FullLevels();
  const std::string target = (std::filesystem::temp_directory_path() / "pellavia-bench-save.pv").string();
  for (auto _ : state) {
    if (!engine::files::WriteFileAtomic(target, save::EncodeLevelsData(levels))) state.SkipWithError("write failed");
  }
  std::remove(target.c_str());
}
BENCHMARK(BM_SaveLevelsEncodeAndWriteAtomic)->Unit(benchmark::kMillisecond);

// The game's save against the reference, alternating one of each (A B A B ...) so that the disk's
// slow and fast moments fall on both sides alike; the ratio is the median of the pairs.
void PrintInterleavedRatio() {
  // An odd count, so that the median is a real sample: index 10 of the 21 sorted values.
  constexpr int kPairs = 21;
  const auto levels = FullLevels();
  const std::string bytes = save::EncodeLevelsData(levels);
  const auto dir = std::filesystem::temp_directory_path();
  const std::string tmp = (dir / "pellavia-bench-ref.tmp").string();
  const std::string ref = (dir / "pellavia-bench-ref.pv").string();
  const std::string game = (dir / "pellavia-bench-game.pv").string();
  // Runs f once and returns the elapsed seconds by a clock that can't jump backwards.
  auto seconds = [](auto&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  std::vector<double> ratios, refMs, gameMs;
  for (int i = 0; i < kPairs; ++i) {
    double a = seconds([&] { WriteFsyncRename(bytes, tmp, ref); });
    // Encoding happens inside the timed call, so the ratio covers both the encoding and the write.
    double b = seconds([&] { (void)engine::files::WriteFileAtomic(game, save::EncodeLevelsData(levels)); });
    refMs.push_back(a * 1e3);
    gameMs.push_back(b * 1e3);
    // One ratio per pair: 4 ms for the reference and 5 ms for the game give 1.25. The median of
    // these can differ from the quotient of the two medians printed beside it.
    ratios.push_back(b / a);
  }
  std::remove(ref.c_str());
  std::remove(game.c_str());
  // Sorts a copy taken by value, so the samples passed in keep their order.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("interleaved, median of %d pairs: reference write+fsync+rename %.2f ms, game save (encode, atomic "
              "write, folder sync) %.2f ms, ratio %.3f\n",
              kPairs, median(refMs), median(gameMs), median(ratios));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Not a registered benchmark, so a benchmark filter does not leave it out.
  PrintInterleavedRatio();
  return 0;
}
