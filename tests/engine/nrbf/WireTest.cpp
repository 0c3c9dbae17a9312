/*
 * Tests the length prefix that stores 7 bits per byte, in both directions, and the strings that
 * rely on it. Bad input must throw a WireError whose offset lies within the bytes.
 */
#include <gtest/gtest.h>

#include "engine/nrbf/Wire.h"

namespace engine::nrbf {
namespace {

struct LengthCase {
  std::uint32_t value;
  std::string bytes;
};

class Length7Test : public ::testing::TestWithParam<LengthCase> {};

TEST_P(Length7Test, WritesShortestFormAndReadsItBack) {
  ByteWriter w;
  // For example, 300 is 2 * 128 + 44: the low bits 0x2C with the continue bit give AC, then 02.
  w.Length7(GetParam().value);
  EXPECT_EQ(w.Take(), GetParam().bytes);
  ByteReader r(GetParam().bytes);
  EXPECT_EQ(r.Length7(), GetParam().value);
  EXPECT_TRUE(r.AtEnd());
}

// Most values sit where the prefix grows by a byte, such as 127 and 128.
INSTANTIATE_TEST_SUITE_P(EdgeValues, Length7Test,
                         ::testing::Values(LengthCase{0, std::string("\x00", 1)}, LengthCase{127, "\x7F"},
                                           LengthCase{128, "\x80\x01"}, LengthCase{225, "\xE1\x01"},
                                           LengthCase{300, "\xAC\x02"}, LengthCase{16383, "\xFF\x7F"},
                                           LengthCase{16384, std::string("\x80\x80\x01")},
                                           LengthCase{(1u << 21) - 1, "\xFF\xFF\x7F"},
                                           LengthCase{1u << 21, "\x80\x80\x80\x01"},
                                           LengthCase{(1u << 28) - 1, "\xFF\xFF\xFF\x7F"},
                                           LengthCase{1u << 28, "\x80\x80\x80\x80\x01"},
                                           LengthCase{0x7FFFFFFFu, "\xFF\xFF\xFF\xFF\x07"}));

TEST(Length7, RefusesValuesPast2To31AndUnterminatedPrefixes) {
  // In the first, the fifth byte adds 8 << 28, which is 2^31 and one too many. The third ends
  // while its continue bit is still set.
  for (std::string bad : {std::string("\xFF\xFF\xFF\xFF\x08"), std::string("\xFF\xFF\xFF\xFF\x7F"),
                          std::string("\x80\x80"), std::string("\xFF\xFF\xFF\xFF\xFF\x01")}) {
    ByteReader r(bad);
    try {
      r.Length7();
      ADD_FAILURE() << "accepted a bad prefix";
    } catch (const WireError& e) {
      EXPECT_LE(e.offset(), bad.size());
    }
  }
}

TEST(Length7, AcceptsANonShortestPrefix) {
  // The explicit length keeps the final zero byte, which a plain literal would lose.
  const std::string bytes("\x80\x00", 2);
  ByteReader r(bytes);
  EXPECT_EQ(r.Length7(), 0u);
}

TEST(Lps, StringLongerThanTheRestIsAnErrorAtItsPrefix) {
  // The literal is split because "\x01abc" would read abc as more hex digits. The prefix says 225
  // bytes, but 3 follow.
  const std::string bytes("xx\xE1\x01" "abc");
  ByteReader r(bytes);
  r.U8();
  r.U8();
  try {
    r.Lps();
    ADD_FAILURE() << "read past the end";
  } catch (const WireError& e) {
    EXPECT_EQ(e.offset(), 2u);
  }
}

}  // namespace
}  // namespace engine::nrbf
