/*
 * Checks how a marked-up string becomes a list of runs, each with its text, a bold flag and an
 * optional colour. One table pairs inputs with expected runs and a single loop compares them field
 * by field; a second test covers a bold starting style and text that skips the parser. Tags that
 * are malformed, unknown or without a proper partner are expected back as literal text.
 */
#include <gtest/gtest.h>

#include "engine/ui/RichText.h"

using namespace engine;

namespace {

const Color kYellow = Color::FromBytes(0xFA, 0xC7, 0x10);
const Color kRed = Color::FromBytes(255, 0, 0);
const Color kHalfBlue = Color::FromBytes(0, 0, 255, 0x80);

// The colour stays at its default, which carries no meaning while hasColor is false; the loop
// below does not compare it then.
TextRun Plain(const char* t) { return {t, false, false, {}}; }
TextRun Bold(const char* t) { return {t, true, false, {}}; }
TextRun Colored(const char* t, Color c, bool bold = false) { return {t, bold, true, c}; }

TEST(RichText, ParsesTagsIntoStyledRuns) {
  // Neighbouring text of one style is expected as a single run: with bold inside bold, the inner
  // closing tag leaves the outer bold in force, so x and y join into "xy".
  struct Case {
    const char* what;
    const char* text;
    // For the crossed tags, the closing bold tag ends the bold while the colour is still open, so
    // the opening colour tag turns into text. The closing colour tag then has no partner and stays
    // text too.
    std::vector<TextRun> runs;
  } cases[] = {
      {"plain", "Level 3", {Plain("Level 3")}},
      {"empty", "", {}},
      {"bold", "ID: <b>abc</b>", {Plain("ID: "), Bold("abc")}},
      {"colour", "18 - Wheelie(<color=#FAC710>2 sec</color>)",
       {Plain("18 - Wheelie("), Colored("2 sec", kYellow), Plain(")")}},
      {"lower-case hex", "<color=#fac710>x</color>", {Colored("x", kYellow)}},
      {"colour with alpha", "<color=#0000FF80>sea</color>", {Colored("sea", kHalfBlue)}},
      {"nested colour in bold", "<b>a<color=#FF0000>b</color>c</b>",
       {Bold("a"), Colored("b", kRed, true), Bold("c")}},
      {"nested colours, inner wins", "<color=#FF0000>a<color=#FAC710>b</color>c</color>",
       {Colored("a", kRed), Colored("b", kYellow), Colored("c", kRed)}},
      {"bold inside bold", "<b><b>x</b>y</b>z", {Bold("xy"), Plain("z")}},
      {"UTF-8 kept", "<b>héllo ✓</b>", {Bold("héllo ✓")}},
      {"unknown tag is text", "<i>x</i>", {Plain("<i>x</i>")}},
      {"short hex is text", "<color=#FFF>x</color>", {Plain("<color=#FFF>x</color>")}},
      {"bad hex digit is text", "<color=#GG0000>x</color>", {Plain("<color=#GG0000>x</color>")}},
      {"named colour is text", "<color=red>x</color>", {Plain("<color=red>x</color>")}},
      {"unclosed bold is text", "a <b>b", {Plain("a <b>b")}},
      {"stray closing tag is text", "a</b> b", {Plain("a</b> b")}},
      {"unfinished tag is text", "a <b", {Plain("a <b")}},
      {"less-than sign is text", "1 < 2 and 3 > 2", {Plain("1 < 2 and 3 > 2")}},
      {"inner tag left open is text", "<b>a<color=#FF0000>b</b>", {Bold("a<color=#FF0000>b")}},
      {"crossed tags: the later closing is text", "<b>x<color=#FF0000>y</b>z</color>",
       {Bold("x<color=#FF0000>y"), Plain("z</color>")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto runs = ParseRichText(c.text);
    // A different count ends the test here, because the loop indexes both lists with the same i.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(runs[i].text, c.runs[i].text);
      EXPECT_EQ(runs[i].bold, c.runs[i].bold);
      EXPECT_EQ(runs[i].hasColor, c.runs[i].hasColor);
      if (c.runs[i].hasColor) {
        EXPECT_EQ(runs[i].color, c.runs[i].color);
      }
    }
  }
}

TEST(RichText, BoldLabelsStayBoldAndPlainRunsIgnoreMarkup) {
  // The second argument makes the base style bold; a stray closing tag neither ends it nor
  // disappears.
  auto runs = ParseRichText("a</b>b", true);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].bold);
  EXPECT_EQ(runs[0].text, "a</b>b");
  auto plain = PlainRuns("<b>typed</b>");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].text, "<b>typed</b>");
  EXPECT_FALSE(plain[0].bold);
}

}  // namespace
