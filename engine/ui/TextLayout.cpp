/*
 * Opens fonts on demand and breaks styled runs into lines of placed runs. LayOutText cuts the runs
 * into words, spaces and breaks with SplitPieces, lets LineBreaker spread them over lines, then
 * joins neighbours of one style again and measures them whole. The fonts come from one cache
 * shared by the program, keyed by weight and pixel size. Without the regular font the result is an
 * empty block.
 */
#include "engine/ui/TextLayout.h"

#include <SDL_ttf.h>

#include <map>
#include <memory>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace engine {
namespace fonts {
namespace {
constexpr const char* kRegular = "fonts/DejaVuSans.ttf";
constexpr const char* kBold = "fonts/DejaVuSans-Bold.ttf";

// Open fonts and the file bytes they read from; closed at exit.
class FontCache {
 public:
  // Fonts must close before the library quits. The byte strings are members, so they are destroyed
  // after this body and outlive the fonts that read from them.
  ~FontCache() {
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    if (started_) TTF_Quit();
  }
  TTF_Font* Get(bool bold, int px) {
    auto key = std::make_pair(bold, px);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    if (!started_) {
      // A failed start leaves started_ false, so the next request tries again and the destructor
      // does not quit a library that never started.
      if (TTF_Init() != 0) return Fail(std::string("cannot start the font library: ") + TTF_GetError());
      started_ = true;
    }
    std::string& bytes = bold ? boldBytes_ : regularBytes_;
    // The file is read once per weight and its bytes serve all pixel sizes of that weight.
    if (bytes.empty()) {
      const char* file = bold ? kBold : kRegular;
      auto path = files::ContentPath(file);
      auto read = path ? files::ReadFile(path.value()) : Result<std::string>(path.status());
      if (!read) return Fail(std::string("cannot read the font ") + file + ": " + read.error());
      bytes = std::move(read.value());
    }
    // SDL does not copy this memory, so the bytes must stay unchanged while the font is open. The
    // 1 hands the stream to the font, which closes it.
    TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, px);
    if (!font) return Fail(std::string("cannot open the font: ") + TTF_GetError());
    fonts_[key] = font;
    return font;
  }

 private:
  TTF_Font* Fail(const std::string& why) {
    // One flag covers the different failures: only the first is logged, since texts ask for fonts
    // again and again.
    if (!warned_) log::Warning(why + " (texts are not drawn)");
    warned_ = true;
    return nullptr;
  }
  std::map<std::pair<bool, int>, TTF_Font*> fonts_;
  std::string regularBytes_, boldBytes_;
  bool started_ = false, warned_ = false;
};

FontCache& Cache() {
  static FontCache cache;
  return cache;
}
}  // namespace

TTF_Font* Get(bool bold, int pixelSize) { return Cache().Get(bold, std::max(1, pixelSize)); }

float Measure(TTF_Font* font, const std::string& text) {
  int w = 0, h = 0;
  if (!font || text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
  return static_cast<float>(w);
}
}  // namespace fonts

namespace {
enum class PieceKind { Word, Space, Break };

struct Piece {
  PieceKind kind;
  size_t run;  // index of its style
  std::string text;
  float width = 0;
};

// Reads the length of a UTF-8 sequence from its first byte: 0xC3 >> 5 is 0x6, so two bytes.
size_t CodePointLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;  // a stray continuation byte: step over it alone
}

// Cuts runs into pieces that never cross a style: "a  b" gives a word, one piece of two spaces and
// a word. A word whose style changes halfway becomes two Word pieces with nothing between them,
// which LineBreaker keeps together.
std::vector<Piece> SplitPieces(const std::vector<TextRun>& runs) {
  std::vector<Piece> pieces;
  for (size_t r = 0; r < runs.size(); ++r) {
    const std::string& s = runs[r].text;
    for (size_t i = 0; i < s.size();) {
      if (s[i] == '\n') {
        pieces.push_back({PieceKind::Break, r, "", 0});
        ++i;
        continue;
      }
      PieceKind kind = s[i] == ' ' ? PieceKind::Space : PieceKind::Word;
      size_t j = i;
      while (j < s.size() && s[j] != '\n' && (s[j] == ' ') == (kind == PieceKind::Space)) ++j;
      pieces.push_back({kind, r, s.substr(i, j - i), 0});
      i = j;
    }
  }
  return pieces;
}

// Fills lines greedily, holding back the current word and the spaces before it until the word is
// complete. Good for one call of Lines, which moves the result out.
class LineBreaker {
 public:
  LineBreaker(const std::vector<TextRun>& runs, int px, float maxWidth) : runs_(runs), px_(px), maxWidth_(maxWidth) {}

  std::vector<std::vector<Piece>> Lines(std::vector<Piece> pieces) {
    for (auto& p : pieces) p.width = Width(p);
    lines_.emplace_back();
    std::vector<Piece> spaces, word;
    auto placeWord = [&] {
      if (word.empty()) return;
      float spaceWidth = Sum(spaces), wordWidth = Sum(word);
      // With a limit of 100, a line at 60, a space of 10 and a word of 40 make 110, so the word
      // wraps and the space is dropped. An empty line never wraps, which would leave a blank line.
      if (maxWidth_ > 0 && lineWidth_ > 0 && lineWidth_ + spaceWidth + wordWidth > maxWidth_) {
        lines_.emplace_back();
        lineWidth_ = 0;
        spaces.clear();
        spaceWidth = 0;
      }
      Add(spaces);
      if (maxWidth_ > 0 && lineWidth_ + wordWidth > maxWidth_) AddBrokenWord(word);
      else Add(word);
      spaces.clear();
      word.clear();
    };
    for (auto& p : pieces) {
      switch (p.kind) {
        case PieceKind::Word: word.push_back(p); break;
        case PieceKind::Space:
          placeWord();
          spaces.push_back(p);
          break;
        case PieceKind::Break:
          placeWord();
          // Spaces before a line break are kept and count in the line's width, unlike those
          // dropped at a wrap.
          Add(spaces);
          spaces.clear();
          lines_.emplace_back();
          lineWidth_ = 0;
          break;
      }
    }
    // Nothing follows the last word to push it out, so it is placed here, then any trailing
    // spaces.
    placeWord();
    Add(spaces);
    return std::move(lines_);
  }

 private:
  float Width(const Piece& p) const { return fonts::Measure(fonts::Get(runs_[p.run].bold, px_), p.text); }
  static float Sum(const std::vector<Piece>& ps) {
    float w = 0;
    for (auto& p : ps) w += p.width;
    return w;
  }
  void Add(const std::vector<Piece>& ps) {
    for (auto& p : ps) {
      lines_.back().push_back(p);
      lineWidth_ += p.width;
    }
  }
  // A word wider than the line: as many characters per line as fit (at least one).
  void AddBrokenWord(const std::vector<Piece>& word) {
    for (const Piece& p : word) {
      size_t start = 0;
      while (start < p.text.size()) {
        size_t end = start;
        Piece part{PieceKind::Word, p.run, "", 0};
        while (end < p.text.size()) {
          // The minimum keeps a sequence cut off at the end of the string from running past it.
          size_t next = std::min(p.text.size(), end + CodePointLength(static_cast<unsigned char>(p.text[end])));
          // Measured from the start of the part rather than added up by character, so kerning is
          // counted.
          Piece trial{PieceKind::Word, p.run, p.text.substr(start, next - start), 0};
          trial.width = Width(trial);
          // The first character on an empty line is taken even if too wide; otherwise the loop
          // would never advance.
          if (lineWidth_ + trial.width > maxWidth_ && (end > start || lineWidth_ > 0)) break;
          part = trial;
          end = next;
        }
        if (end == start) {  // nothing fits after what the line holds: go on on a new line
          lines_.emplace_back();
          lineWidth_ = 0;
          continue;
        }
        Add({part});
        start = end;
      }
    }
  }

  const std::vector<TextRun>& runs_;
  int px_;
  float maxWidth_;
  std::vector<std::vector<Piece>> lines_;
  float lineWidth_ = 0;
};
}  // namespace

TextBlock LayOutText(const std::vector<TextRun>& runs, int pixelSize, float maxWidth, float lineSpacing) {
  TextBlock block;
  TTF_Font* regular = fonts::Get(false, pixelSize);
  if (!regular) return block;
  // The regular font sets the height for bold runs too, so line tops stay evenly spaced.
  block.lineHeight = static_cast<float>(TTF_FontLineSkip(regular)) * lineSpacing;
  auto lines = LineBreaker(runs, pixelSize, maxWidth).Lines(SplitPieces(runs));
  for (size_t l = 0; l < lines.size(); ++l) {
    float x = 0;
    // Neighbouring pieces of one style are drawn as one run, measured whole for proper kerning.
    for (size_t i = 0; i < lines[l].size();) {
      size_t run = lines[l][i].run;
      std::string text;
      for (; i < lines[l].size() && lines[l][i].run == run; ++i) text += lines[l][i].text;
      PlacedRun placed;
      placed.run = runs[run];
      placed.run.text = text;
      placed.line = static_cast<int>(l);
      placed.x = x;
      placed.width = fonts::Measure(fonts::Get(runs[run].bold, pixelSize), text);
      x += placed.width;
      block.runs.push_back(std::move(placed));
    }
    // A line with no pieces records 0, so "a\n\nb" still counts three lines in the block's height.
    block.lineWidths.push_back(x);
  }
  return block;
}

}  // namespace engine
