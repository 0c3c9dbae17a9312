/*
 * Cleans a typed name by decoding it to code points, dropping unwanted characters, trimming,
 * cutting to the limit and encoding again. Working on code points means the cut cannot split a
 * character's bytes. Removal comes before trimming, so a hidden mark at the end cannot shield a
 * blank, and trimming comes before the cut, so leading blanks do not use up the limit. The result
 * is empty when nothing is left.
 */
#include "game/progress/PlayerName.h"

#include <vector>

namespace {

// Decodes UTF-8; malformed bytes (overlong forms, surrogates, stray continuations) are dropped.
std::vector<char32_t> Decode(std::string_view s) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Counts the bytes that must follow, from the top bits of the lead byte: 0x41 gives 0, 0xC3
    // gives 1, 0xE2 gives 2, 0xF0 gives 3. A continuation byte such as 0x80 cannot lead and gives
    // -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || s.size() - i <= size_t(extra)) {
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further bytes.
    // For 0xC3 0xA9 this gives 3, and the loop makes it (3 << 6) | 0x29 = 0xE9.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest code point that needs each length. 0xC0 0x80 decodes to 0, below 0x80, and is
    // dropped as overlong.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      // Only the lead byte is skipped, so a good character after a broken one survives: 0xC3
      // followed by "A" yields "A".
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Control characters, line and paragraph separators, and the marks that reorder text around them
// (a name could otherwise flip the rest of a leaderboard row).
bool IsRemoved(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x2028 || cp == 0x2029 ||
         cp == 0xFEFF;
}

// Counts no-break and zero-width spaces too, so a name made only of those is trimmed to nothing.
bool IsBlank(char32_t cp) {
  return cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200B) || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

void Trim(std::vector<char32_t>& cps) {
  size_t first = 0;
  while (first < cps.size() && IsBlank(cps[first])) ++first;
  cps.erase(cps.begin(), cps.begin() + first);
  while (!cps.empty() && IsBlank(cps.back())) cps.pop_back();
}

}  // namespace

std::string CleanPlayerName(std::string_view typed) {
  std::vector<char32_t> kept;
  for (char32_t cp : Decode(typed))
    if (!IsRemoved(cp)) kept.push_back(cp);
  Trim(kept);
  if (kept.size() > size_t(kPlayerNameMaxCharacters)) kept.resize(kPlayerNameMaxCharacters);
  Trim(kept);  // the cut may end on a blank
  std::string out;
  for (char32_t cp : kept) Encode(cp, out);
  return out;
}
