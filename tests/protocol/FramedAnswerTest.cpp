#include "protocol/FramedAnswer.h"

#include <gtest/gtest.h>

#include "protocol/Fields.h"

namespace stats {
namespace {

FriendResult Friend(int i) {
  return FriendResult{"Name" + std::to_string(i), "Fb Name " + std::to_string(i), 100 - i, 3.5f + i, "10" + std::to_string(i)};
}

std::vector<FriendResult> Friends(int count) {
  std::vector<FriendResult> friends;
  for (int i = 0; i < count; ++i) friends.push_back(Friend(i));
  return friends;
}

TEST(FramedAnswer, HeadAndTailHaveTheirFixedShape) {
  std::string empty = BuildAnswer({});
  ASSERT_EQ(empty.size(), kHeadLength + kTailLength);
  EXPECT_EQ(empty.substr(56, 10), "color:#000");
  EXPECT_EQ(AnswerPayload(empty), "");

  std::string one = BuildAnswer({Friend(7)});
  EXPECT_EQ(one.substr(0, kHeadLength), empty.substr(0, kHeadLength));
  EXPECT_EQ(one.substr(one.size() - kTailLength), empty.substr(kHeadLength));
  EXPECT_EQ(AnswerPayload(one),
            "Friend score:93|Friend time:10.5|Friend fbid:107|Friend name:Name7|Friend FbName:Fb Name 7;");
}

TEST(FramedAnswer, RoundTripsZeroTwoAndFiveEntriesInOrder) {
  for (int count : {0, 2, 5}) {
    auto parsed = ParseAnswer(BuildAnswer(Friends(count)));
    ASSERT_TRUE(parsed) << count;
    EXPECT_EQ(*parsed, Friends(count));
  }
}

TEST(FramedAnswer, FramingCharactersInFreeTextCannotSplitOrShadow) {
  FriendResult tricky{"a|b;c", "Friend score:999|x", 5, 1.25f, "id;1"};
  tricky.name = "Friend score:999|Friend time:0;";
  auto parsed = ParseAnswer(BuildAnswer({tricky, Friend(1)}));
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->size(), 2u);
  const FriendResult& got = (*parsed)[0];
  EXPECT_EQ(got.score, 5);
  EXPECT_EQ(got.time, 1.25f);
  EXPECT_EQ(got.name, "Friend score:999\xC2\xA6" "Friend time:0\xCD\xBE");
  EXPECT_EQ(got.fbName, "Friend score:999\xC2\xA6x");
  EXPECT_EQ(got.fbid, "id\xCD\xBE" "1");
  EXPECT_EQ((*parsed)[1], Friend(1));
}

TEST(FramedAnswer, UnusableAnswers) {
  std::string good = BuildAnswer(Friends(2));
  std::string wrongMarker = good;
  wrongMarker[60] = 'X';
  std::string head = good.substr(0, kHeadLength);
  const std::string cases[] = {
      "",
      wrongMarker,
      good.substr(0, 65),           // too short to hold the marker
      good.substr(0, 93),           // marker, but no room for head and tail
      std::string(100, 'x'),
  };
  for (const std::string& body : cases) EXPECT_FALSE(ParseAnswer(body)) << body;
  EXPECT_TRUE(ParseAnswer(good.substr(0, 94)));
}

TEST(FramedAnswer, BadEntriesAreAbsentAndTheRestIsRead) {
  std::string head = BuildAnswer({}).substr(0, kHeadLength);
  std::string tail = BuildAnswer({}).substr(kHeadLength);
  std::string payload =
      "Friend score:1|Friend time:2|Friend fbid:a|Friend name:|Friend FbName:Fa;"      // kept, name empty
      "Friend score:x|Friend time:2|Friend fbid:b|Friend name:B|Friend FbName:Fb;"      // score not a number
      "Friend score:1|Friend time:2,5|Friend fbid:c|Friend name:C|Friend FbName:Fc;"    // decimal comma
      "Friend score:1|Friend time:2|Friend name:D|Friend FbName:Fd;"                    // no fbid
      ";"
      "Friend name:E|Friend fbid:e|Friend time:0.25|Friend FbName:|Friend score:-3;"    // any order
      "Friend score:7|Friend time:nan|Friend fbid:f|Friend name:F|Friend FbName:Ff;"    // not finite
      "Friend score:9|Friend time:1|Friend fbid:g|Friend name:G|Friend FbName:Fg";      // no final ";"
  auto parsed = ParseAnswer(head + payload + tail);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->size(), 3u);
  EXPECT_EQ((*parsed)[0].ShownName(), "Fa");
  EXPECT_EQ((*parsed)[1], (FriendResult{"E", "", -3, 0.25f, "e"}));
  EXPECT_EQ((*parsed)[2].fbid, "g");
}

TEST(FramedAnswer, StatsValueIsTheTextUpToTheNextSeparator) {
  EXPECT_EQ(GetStatsValue("k: a |x:1", "k:"), " a ");
  EXPECT_EQ(GetStatsValue("x:1|k:tail", "k:"), "tail");
  EXPECT_EQ(GetStatsValue("k:", "k:"), "");
  EXPECT_FALSE(GetStatsValue("x:1", "k:"));
}

TEST(FramedAnswer, NumbersUseTheNeutralFormat) {
  EXPECT_EQ(FormatFloat(3.5f), "3.5");
  EXPECT_EQ(FormatFloat(12.34567f), "12.34567");
  EXPECT_EQ(FormatFloat(0.f), "0");
  EXPECT_EQ(FormatFloat(-2.f), "-2");
  EXPECT_EQ(ParseFloat("3.5"), 3.5f);
  EXPECT_EQ(ParseFloat("1e+07"), 1e7f);
  for (const char* bad : {"", "3,5", " 3.5", "3.5 ", "inf", "1e999", "0x10", "abc"}) EXPECT_FALSE(ParseFloat(bad)) << bad;
  EXPECT_EQ(ParseInteger("-9223372036854775808"), INT64_MIN);
  for (const char* bad : {"", "+1", "1.0", "9223372036854775808", "1 ", "0x1"}) EXPECT_FALSE(ParseInteger(bad)) << bad;
}

TEST(Fields, LevelTableIsOneBased) { EXPECT_EQ(LevelTable(1), "level_1"); }

}  // namespace
}  // namespace stats
