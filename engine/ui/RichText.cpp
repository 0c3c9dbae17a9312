/*
 * Splits marked-up text into styled runs in three passes. Tokenize cuts the text into plain pieces
 * and tags, Match decides which tags form pairs, and ParseRichText walks the tokens with a current
 * style, handing text to Append. Matching must come before styling, because an opening tag takes
 * effect only if its closing tag is found later. Tokens are views into the caller's text, and the
 * runs hold copies.
 */
#include "engine/ui/RichText.h"

#include <optional>

namespace engine {
namespace {
enum class Kind { Text, OpenBold, CloseBold, OpenColor, CloseColor };

struct Token {
  Kind kind;
  std::string_view source;  // the characters as written
  Color color;
  bool matched = false;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Six digits leave alpha at 255: "FF8000" becomes 255, 128, 0, 255. The length check also
// guarantees that each digit read has a partner.
std::optional<Color> ParseHexColor(std::string_view hex) {
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  int bytes[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i / 2] = hi * 16 + lo;
  }
  return Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// A tag starting at text[0] == '<', or nothing when these characters are not a tag we know.
std::optional<Token> ParseTag(std::string_view text) {
  size_t end = text.find('>');
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view inner = text.substr(1, end - 1);
  std::string_view source = text.substr(0, end + 1);
  if (inner == "b") return Token{Kind::OpenBold, source, {}};
  if (inner == "/b") return Token{Kind::CloseBold, source, {}};
  if (inner == "/color") return Token{Kind::CloseColor, source, {}};
  constexpr std::string_view kColor = "color=#";
  if (inner.substr(0, kColor.size()) == kColor)
    if (auto c = ParseHexColor(inner.substr(kColor.size()))) return Token{Kind::OpenColor, source, *c};
  return std::nullopt;
}

std::vector<Token> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  size_t textStart = 0;
  auto flushText = [&](size_t upTo) {
    if (upTo > textStart) tokens.push_back({Kind::Text, text.substr(textStart, upTo - textStart), {}});
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '<') continue;
    auto tag = ParseTag(text.substr(i));
    // An unknown tag stays in the pending text, and the search resumes at the next character, so
    // "<<b>" yields a literal "<" followed by a bold tag.
    if (!tag) continue;
    flushText(i);
    tokens.push_back(*tag);
    // Stops on the tag's ">", since the loop's own increment steps past it.
    i += tag->source.size() - 1;
    textStart = i + 1;
  }
  flushText(text.size());
  return tokens;
}

bool Opens(Kind k) { return k == Kind::OpenBold || k == Kind::OpenColor; }
Kind OpenerOf(Kind close) { return close == Kind::CloseBold ? Kind::OpenBold : Kind::OpenColor; }

// Pairs each closing tag with the nearest open tag of its kind; tags left unpaired stay text.
void Match(std::vector<Token>& tokens) {
  // Indices of the opening tags still waiting for a close, innermost last.
  std::vector<size_t> open;
  for (size_t i = 0; i < tokens.size(); ++i) {
    Kind k = tokens[i].kind;
    if (Opens(k)) {
      open.push_back(i);
    } else if (k == Kind::CloseBold || k == Kind::CloseColor) {
      for (size_t depth = open.size(); depth-- > 0;) {
        if (tokens[open[depth]].kind != OpenerOf(k)) continue;
        tokens[open[depth]].matched = tokens[i].matched = true;
        // Drops the matched opener and everything opened inside it. In "<b><color=#FF0000>x</b>"
        // the colour tag is discarded unmatched, so it is shown as text, and a later "</color>"
        // cannot pair with it.
        open.resize(depth);
        break;
      }
    }
  }
}

// Bold is a count so that an inner close does not end an outer bold; colours are a stack so that
// closing one brings back the one around it.
struct Style {
  int bold = 0;
  std::vector<Color> colors;
};

void Append(std::vector<TextRun>& runs, std::string_view text, const Style& style) {
  if (text.empty()) return;
  TextRun run;
  run.bold = style.bold > 0;
  run.hasColor = !style.colors.empty();
  if (run.hasColor) run.color = style.colors.back();
  // Joins text to the previous run when the style is the same, so "a<b></b>b" becomes the single
  // run "ab". Colours are compared only if the runs have one.
  if (!runs.empty() && runs.back().bold == run.bold && runs.back().hasColor == run.hasColor &&
      (!run.hasColor || runs.back().color == run.color)) {
    runs.back().text += text;
    return;
  }
  run.text = std::string(text);
  runs.push_back(std::move(run));
}
}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, bool bold) {
  std::vector<Token> tokens = Tokenize(text);
  Match(tokens);
  std::vector<TextRun> runs;
  Style style;
  // A bold base counts as one level that no tag pair can remove, so text after a "</b>" remains
  // bold.
  style.bold = bold ? 1 : 0;
  for (const Token& t : tokens) {
    // Unmatched tags are written out in the style around them. The matched ones are properly
    // nested, so a closing colour finds its own colour on top of the stack.
    if (t.kind == Kind::Text || !t.matched) {
      Append(runs, t.source, style);
      continue;
    }
    switch (t.kind) {
      case Kind::OpenBold: ++style.bold; break;
      case Kind::CloseBold: --style.bold; break;
      case Kind::OpenColor: style.colors.push_back(t.color); break;
      case Kind::CloseColor: style.colors.pop_back(); break;
      case Kind::Text: break;
    }
  }
  return runs;
}

std::vector<TextRun> PlainRuns(std::string_view text, bool bold) {
  std::vector<TextRun> runs;
  if (!text.empty()) runs.push_back({std::string(text), bold, false, {}});
  return runs;
}

}  // namespace engine
