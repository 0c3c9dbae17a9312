/*
 * Cuts the sample streams at every length and flips random bits in them, then checks how Decode
 * answers. A cut stream has to be refused, while a flipped one may still decode and then has to
 * pass through Encode and Decode as the same graph. In both cases an error's offset must lie
 * within the bytes given.
 */
#include <gtest/gtest.h>

#include <random>

#include "Samples.h"
#include "engine/nrbf/Compare.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"

namespace engine::nrbf {
namespace {

TEST(DamagedInput, EveryTruncationIsAnErrorWithinTheBytesGiven) {
  for (const char* name : kAllSamples) {
    SCOPED_TRACE(name);
    const std::string full = ReadSample(name);
    for (std::size_t n = 0; n < full.size(); ++n) {
      auto g = Decode(std::string_view(full).substr(0, n));
      ASSERT_FALSE(g) << "prefix of " << n << " bytes";
      EXPECT_LE(g.error().offset, n);
    }
  }
}

// A flipped file is either refused or read as a graph that the writer can write and read back.
TEST(DamagedInput, SeededBitFlipsGiveAnErrorOrAConsistentGraph) {
  // A fixed seed repeats the same damage in each run, so a failing round can be reproduced.
  std::mt19937 rng(20240611);
  int accepted = 0;
  for (const char* name : kAllSamples) {
    SCOPED_TRACE(name);
    const std::string original = ReadSample(name);
    for (int round = 0; round < 1500; ++round) {
      std::string bytes = original;
      const int flips = 1 + static_cast<int>(rng() % 3);
      // Two flips can hit the same bit and cancel out.
      for (int f = 0; f < flips; ++f) bytes[rng() % bytes.size()] ^= static_cast<char>(1u << (rng() % 8));
      auto g = Decode(bytes);
      if (!g) {
        EXPECT_LE(g.error().offset, bytes.size());
        continue;
      }
      ++accepted;
      auto rewritten = Encode(*g);
      ASSERT_TRUE(rewritten) << rewritten.error().Describe();
      auto back = Decode(*rewritten);
      ASSERT_TRUE(back) << back.error().Describe();
      EXPECT_TRUE(SameGraph(*g, *back));
    }
  }
  EXPECT_GT(accepted, 0) << "flips inside values should still read";
}

}  // namespace
}  // namespace engine::nrbf
