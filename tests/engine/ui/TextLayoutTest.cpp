/*
 * Covers text from line breaking to its place on screen. The layout tests measure a string without
 * a limit first and derive the narrow widths from that, so they do not depend on exact glyph
 * sizes. The component tests go through a canvas, where LayOut builds the block from the node's
 * rectangle and scale, and Place then positions its runs by alignment.
 */
#include <gtest/gtest.h>

#include "UiTestWorld.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiTree.h"

using namespace engine;
using engine::testkit::UiWorld;

namespace {

// A line may consist of several runs, so their texts are joined in order before comparing.
std::string LineText(const TextBlock& b, int line) {
  std::string s;
  for (auto& r : b.runs)
    if (r.line == line) s += r.run.text;
  return s;
}

TEST(TextLayout, WrapsAtSpacesWithinTheWidth) {
  auto runs = PlainRuns("Hello brave new world");
  // Width 0 means no limit, which gives the natural width of the sentence.
  TextBlock one = LayOutText(runs, 32, 0);
  ASSERT_EQ(one.lineCount(), 1);
  float full = one.lineWidths[0];
  EXPECT_GT(full, 100);
  EXPECT_GT(one.lineHeight, 30);

  TextBlock wrapped = LayOutText(runs, 32, full * 0.6f);
  ASSERT_EQ(wrapped.lineCount(), 2);
  // The space at the break appears on neither line.
  EXPECT_EQ(LineText(wrapped, 0), "Hello brave");
  EXPECT_EQ(LineText(wrapped, 1), "new world");
  for (float w : wrapped.lineWidths) EXPECT_LE(w, full * 0.6f);
}

TEST(TextLayout, LineBreaksAndOverlongWords) {
  EXPECT_EQ(LayOutText(PlainRuns("a\nb"), 32, 0).lineCount(), 2);
  // Two breaks in a row keep the empty line between them, hence three lines.
  EXPECT_EQ(LayOutText(PlainRuns("a\n\nb"), 32, 0).lineCount(), 3);

  float oneChar = LayOutText(PlainRuns("W"), 32, 0).lineWidths[0];
  TextBlock broken = LayOutText(PlainRuns("WWWWWWWWWW"), 32, oneChar * 3.5f);
  ASSERT_EQ(broken.lineCount(), 4);  // 3 + 3 + 3 + 1
  for (float w : broken.lineWidths) EXPECT_LE(w, oneChar * 3.5f);
  EXPECT_EQ(LineText(broken, 3), "W");

  // A line narrower than one character still shows every character, one per line.
  EXPECT_EQ(LayOutText(PlainRuns("WWW"), 32, 1).lineCount(), 3);
}

TEST(TextLayout, NeverSplitsAMultiByteCharacter) {
  float oneChar = LayOutText(PlainRuns("é"), 32, 0).lineWidths[0];
  // Two characters fit into 2.5 widths, so seven need 2 + 2 + 2 + 1: four lines.
  TextBlock b = LayOutText(PlainRuns("ééééééé"), 32, oneChar * 2.5f);
  EXPECT_EQ(b.lineCount(), 4);
  for (auto& r : b.runs) {
    // The é takes two bytes in UTF-8, so an odd length would mean a character cut in half.
    ASSERT_EQ(r.run.text.size() % 2, 0u);
    for (size_t i = 0; i < r.run.text.size(); i += 2) EXPECT_EQ(r.run.text.substr(i, 2), "é");
  }
}

TEST(TextLayout, StyledRunsFollowEachOtherOnALine) {
  auto runs = ParseRichText("18 - Wheelie(<color=#FAC710>2 sec</color>)");
  TextBlock b = LayOutText(runs, 32, 0);
  ASSERT_EQ(b.runs.size(), 3u);
  EXPECT_EQ(b.runs[1].run.text, "2 sec");
  EXPECT_TRUE(b.runs[1].run.hasColor);
  // The first run starts at x 0, so each later x is the sum of the widths before it.
  EXPECT_NEAR(b.runs[1].x, b.runs[0].width, 1e-3);
  EXPECT_NEAR(b.runs[2].x, b.runs[0].width + b.runs[1].width, 1e-3);

  float regular = LayOutText(PlainRuns("Score"), 32, 0).lineWidths[0];
  float bold = LayOutText(PlainRuns("Score", true), 32, 0).lineWidths[0];
  EXPECT_GT(bold, regular);
}

TEST(TextComponent, AlignsTheBlockInsideItsRectangle) {
  UiWorld world;
  GameObject* canvas = world.MakeCanvas("Screen");
  // At scale 1 the box covers screen x 100..700 and y 780..980, since y runs down the screen: 1080
  // - 100 - 200 = 780.
  GameObject* label = world.Box(canvas, "Label", {100, 100}, {600, 200}, false);
  auto* text = label->AddComponent<Text>();
  text->text = "Play";
  text->fontSize = 40;
  UiNode node = NodeOf(*label);
  // Laid out once and placed three times: alignment moves the finished block without changing its
  // lines.
  TextBlock block = text->LayOut(node);
  ASSERT_EQ(block.lineCount(), 1);
  float w = block.lineWidths[0], h = block.height();

  struct Case {
    TextAnchor anchor;
    float x, y;  // screen position of the run
  } cases[] = {
      {TextAnchor::UpperLeft, 100, 780},
      {TextAnchor::MiddleCenter, 100 + (600 - w) / 2, 780 + (200 - h) / 2},
      {TextAnchor::LowerRight, 700 - w, 980 - h},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    text->alignment = c.anchor;
    auto places = text->Place(block, node);
    ASSERT_EQ(places.size(), 1u);
    EXPECT_NEAR(places[0].x, c.x, 1e-2);
    EXPECT_NEAR(places[0].y, c.y, 1e-2);
  }
}

TEST(TextComponent, WrapsToItsWidthAndSizesWithTheCanvas) {
  UiWorld world(960, 540);  // canvas scale 0.5
  GameObject* canvas = world.MakeCanvas("Screen");
  GameObject* label = world.Box(canvas, "Label", {0, 0}, {300, 400}, false);
  auto* text = label->AddComponent<Text>();
  text->fontSize = 60;
  text->text = "one two three four five six seven";
  TextBlock block = text->LayOut(NodeOf(*label));
  EXPECT_GT(block.lineCount(), 1);
  for (float w : block.lineWidths) EXPECT_LE(w, 150);  // 300 units are 150 pixels
  // Font size 60 at scale 0.5 must match a direct layout at 30 pixels.
  EXPECT_NEAR(block.lineHeight, LayOutText(PlainRuns("x"), 30, 0).lineHeight, 1e-3);

  text->horizontalOverflow = HorizontalWrapMode::Overflow;
  EXPECT_EQ(text->LayOut(NodeOf(*label)).lineCount(), 1);
}

}  // namespace
