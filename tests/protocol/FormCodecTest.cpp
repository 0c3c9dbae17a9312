#include "protocol/FormCodec.h"

#include <gtest/gtest.h>

namespace stats {
namespace {

TEST(FormCodec, RoundTripKeepsOrderRepeatsAndEveryByte) {
  std::string name = "J\xC3\xBCrg & Co=1;|%+ \x01";
  name.push_back('\0');
  name += "x";
  FormFields fields = {{"TablePOST", "level_1"},
                       {"allFriendsPOST[]", "10"},
                       {"allFriendsPOST[]", "11"},
                       {"playerNamePOST", name},
                       {"empty", ""}};
  std::string body = EncodeForm(fields);
  EXPECT_TRUE(body.starts_with("TablePOST=level_1&allFriendsPOST%5B%5D=10&allFriendsPOST%5B%5D=11&playerNamePOST="
                               "J%C3%BCrg%20%26%20Co%3D1%3B%7C%25%2B%20%01%00x&empty="))
      << body;
  auto decoded = DecodeForm(body);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, fields);
}

TEST(FormCodec, DecodesWhatBrowsersAndCurlSend) {
  auto decoded = DecodeForm("a=x+y%20z&b&&c=%c3%a9&d=1=2");
  ASSERT_TRUE(decoded);
  FormFields expected = {{"a", "x y z"}, {"b", ""}, {"c", "\xC3\xA9"}, {"d", "1=2"}};
  EXPECT_EQ(*decoded, expected);
  EXPECT_EQ(DecodeForm("")->size(), 0u);
}

TEST(FormCodec, RefusesBrokenEscapes) {
  for (const char* body : {"a=%", "a=%4", "a=%4g", "%zz=1", "a=1&b=%%41"}) {
    EXPECT_FALSE(DecodeForm(body)) << body;
  }
}

}  // namespace
}  // namespace stats
