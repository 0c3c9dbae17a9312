/*
 * Runs CleanPlayerName over a table of typed names and the text expected to be kept. The cases
 * cover trimming, dropped control, direction and malformed bytes, and the limit of 20 characters.
 * Each row becomes a test of its own, named by its first field.
 */
#include "game/progress/PlayerName.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
  const char* name;
  std::string typed;
  std::string kept;
};

class PlayerNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PlayerNames, AreCleanedBeforeTheyAreStoredOrPosted) { EXPECT_EQ(CleanPlayerName(GetParam().typed), GetParam().kept); }

// Some literals are split because a hex escape swallows every hex digit after it: "\x01" followed
// directly by d would read as one escape. Trimming must also follow the cut: 19 x, two blanks and
// "yz" cut at 20 leave a trailing blank, which has to go as well. The row names become test names,
// so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerNames,
    ::testing::Values(
        NameCase{"plain", "Ada", "Ada"},
        NameCase{"empty_stays_empty", "", ""},
        NameCase{"only_blanks", " \t \xC2\xA0 ", ""},
        NameCase{"trimmed", "  Ada Lovelace  ", "Ada Lovelace"},
        NameCase{"ideographic_space_trimmed", "\xE3\x80\x80" "Ada\xE3\x80\x80", "Ada"},
        NameCase{"control_characters", "A\x01" "d\x1B[31ma\x7F\n", "Ad[31ma"},
        NameCase{"c1_control", "A\xC2\x85" "da", "Ada"},
        NameCase{"bidi_override", "\xE2\x80\xAE" "adA\xE2\x80\xAC", "adA"},
        NameCase{"bidi_isolates_and_marks", "\xE2\x81\xA6" "Ada\xE2\x81\xA9\xE2\x80\x8F", "Ada"},
        NameCase{"long_cut_in_characters", std::string(30, 'x'), std::string(20, 'x')},
        // 25 two-byte characters: cut at 20 characters (40 bytes), never inside one.
        NameCase{"long_accented", [] { std::string s; for (int i = 0; i < 25; ++i) s += "\xC3\xA9"; return s; }(),
                 [] { std::string s; for (int i = 0; i < 20; ++i) s += "\xC3\xA9"; return s; }()},
        NameCase{"cut_leaves_no_trailing_blank", std::string(19, 'x') + "  yz", std::string(19, 'x')},
        NameCase{"emoji_kept_whole", "Ada \xF0\x9F\x9B\xB4", "Ada \xF0\x9F\x9B\xB4"},
        NameCase{"emoji_joiner_kept", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80"},
        NameCase{"malformed_bytes_dropped", "A\xFF" "d\xC3" "a\xE2\x82", "Ada"},
        NameCase{"overlong_slash_dropped", "A\xC0\xAF" "da", "Ada"},
        NameCase{"surrogate_dropped", "A\xED\xA0\x80" "da", "Ada"},
        NameCase{"pipes_and_semicolons_kept", "a|b;c", "a|b;c"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
