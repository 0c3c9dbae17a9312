#include "protocol/RequestHash.h"

#include <gtest/gtest.h>

namespace stats {
namespace {

constexpr const char* kId = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Expected digests computed with an independent MD5 implementation over the UTF-8 bytes.
TEST(RequestHash, MatchesMd5OfIdAndSalt) {
  struct Case {
    const char* id;
    const char* salt;
    const char* hash;
  } cases[] = {
      {"", "", "d41d8cd98f00b204e9800998ecf8427e"},
      {"ab", "c", "900150983cd24fb0d6963f7d28e17f72"},
      {kId, "Wr1teSaltOfTwentySixChars!", "439c0cb7440c8f26cc5d9c1f285025d2"},
      // 33 characters, 34 bytes: the non-ASCII letter is hashed as its two UTF-8 bytes.
      {kId, "ReadSaltOfThirtyThreeCharacters!\xC3\xA9", "d3da544294259fa48874bf0108f5bc90"},
      // Leading zero digits are kept.
      {"id381", "salt", "0018218982c90ca19e2cec2f0759d168"},
  };
  for (const Case& c : cases) EXPECT_EQ(RequestHash(c.id, c.salt), c.hash) << c.id << " + " << c.salt;
}

TEST(RequestHash, DiffersBetweenSaltsAndPlayers) {
  std::string write = RequestHash(kId, "Wr1teSaltOfTwentySixChars!");
  EXPECT_EQ(write, RequestHash(kId, "Wr1teSaltOfTwentySixChars!"));
  EXPECT_NE(write, RequestHash(kId, "ReadSaltOfThirtyThreeCharacters!\xC3\xA9"));
  EXPECT_NE(write, RequestHash("1f8fad5b-d9cb-469f-a165-70867728950e", "Wr1teSaltOfTwentySixChars!"));
}

TEST(RequestHash, EqualityNeedsSameNonEmptyText) {
  EXPECT_TRUE(HashesEqual("abc", "abc"));
  EXPECT_FALSE(HashesEqual("abc", "abd"));
  EXPECT_FALSE(HashesEqual("abc", "abcd"));
  EXPECT_FALSE(HashesEqual("", ""));
}

}  // namespace
}  // namespace stats
