#pragma once
// The inline markup of interface texts: <b>...</b> and <color=#RRGGBB>...</color> or
// <color=#RRGGBBAA>...</color>, nested in any depth. A tag that is malformed, not closed, or closed
// out of order is shown as plain text (a closing tag also ends inner tags left open, which are then
// shown as text).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct TextRun {
  std::string text;  // UTF-8, may hold line breaks
  bool bold = false;
  bool hasColor = false;  // false: the text's own colour
  Color color;
  bool operator==(const TextRun&) const = default;
};

// Splits marked-up text into runs of one style; neighbouring runs always differ in style.
std::vector<TextRun> ParseRichText(std::string_view text, bool bold = false);
// The whole text as one run (markup off).
std::vector<TextRun> PlainRuns(std::string_view text, bool bold = false);

}  // namespace engine
