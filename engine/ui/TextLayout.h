#pragma once
// Fonts and line breaking for interface texts. Texts use the bundled DejaVu Sans (regular and bold)
// from content/fonts; sizes are in pixels.
#include <string>
#include <vector>

#include "engine/ui/RichText.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

namespace fonts {
// The font at a pixel size (opened once, kept for the run), or null when the font files are missing
// (logged once).
TTF_Font* Get(bool bold, int pixelSize);
// Width in pixels of a UTF-8 string.
float Measure(TTF_Font* font, const std::string& text);
}  // namespace fonts

struct PlacedRun {
  TextRun run;
  int line = 0;
  float x = 0;      // from the line's start, pixels
  float width = 0;  // pixels
};

struct TextBlock {
  std::vector<PlacedRun> runs;
  std::vector<float> lineWidths;
  float lineHeight = 0;  // distance between line tops, pixels
  int lineCount() const { return static_cast<int>(lineWidths.size()); }
  float height() const { return lineHeight * static_cast<float>(lineWidths.size()); }
};

// Breaks runs into lines at spaces so that no line is wider than maxWidth (0: no limit), a word
// too long for a line at characters; "\n" always breaks. Empty when the fonts are missing.
TextBlock LayOutText(const std::vector<TextRun>& runs, int pixelSize, float maxWidth, float lineSpacing = 1);

}  // namespace engine
