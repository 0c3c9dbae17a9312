/*
 * Writes friend results into a framed text and reads them back. BuildAnswer puts the entries
 * between a head and a tail of fixed length; ParseAnswer reverses this through AnswerPayload,
 * SplitEntries and ParseEntry, which looks up each value by its key. The splitting steps return
 * views into the body, so the body must outlive them; ParseEntry copies the texts, so its results
 * stand alone.
 */
#include "protocol/FramedAnswer.h"

#include <charconv>
#include <cmath>

#include "protocol/Fields.h"

namespace stats {

namespace {

// The head: 56 characters, the marker, then 4 more; the tail closes what the head opened. Plain
// ASCII, so characters and bytes are the same count on both sides.
constexpr std::string_view kHeadBeforeMarker = "<div class=\"pellavia-stats\" data-format=\"1\"><pre style=\"";
constexpr std::string_view kHeadAfterMarker = ";\">\n";
constexpr std::string_view kTail = "</pre></div><!-- end -->";
// 56 + 10 + 4 = 70: the reader cuts by these counts alone, so a change of the head's text that
// shifts the marker or the payload has to stop the build.
static_assert(kHeadBeforeMarker.size() == kMarkerOffset);
static_assert(kHeadBeforeMarker.size() + kMarker.size() + kHeadAfterMarker.size() == kHeadLength);
static_assert(kTail.size() == kTailLength);

constexpr std::string_view kBrokenBar = "\xC2\xA6";
constexpr std::string_view kGreekQuestionMark = "\xCD\xBE";

// Seven significant digits hold every float the game sends without loss of what it shows.
constexpr int kFloatDigits = 7;

}  // namespace

std::string FormatFloat(float value) {
  char buffer[64];
  // to_chars ignores the locale and drops trailing zeros: 83.25 gives "83.25", while 12345678
  // needs an exponent and gives "1.234568e+07".
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, kFloatDigits);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

std::optional<std::int64_t> ParseInteger(std::string_view text) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses leftovers such as "12x"; a number beyond 64 bits comes back as an error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<float> ParseFloat(std::string_view text) {
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // from_chars also reads "inf" and "nan", hence the finite check.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string NeutraliseFreeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Going byte by byte is sound in UTF-8: the bytes of a longer character are all 0x80 or above,
  // so none can equal a framing character.
  for (char c : text) {
    if (c == kPairSeparator) {
      out += kBrokenBar;
    } else if (c == kEntryEnd) {
      out += kGreekQuestionMark;
    } else {
      out += c;
    }
  }
  return out;
}

std::string BuildAnswer(const std::vector<FriendResult>& entries) {
  std::string out;
  out.reserve(kHeadLength + kTailLength + entries.size() * 96);
  out += kHeadBeforeMarker;
  out += kMarker;
  out += kHeadAfterMarker;
  // Nothing is written between key and value, which is why GetStatsValue starts reading right
  // behind the key.
  auto pair = [&out](std::string_view key, std::string_view value, char end) {
    out += key;
    out += value;
    out += end;
  };
  for (const FriendResult& entry : entries) {
    pair(kKeyScore, std::to_string(entry.score), kPairSeparator);
    pair(kKeyTime, FormatFloat(entry.time), kPairSeparator);
    pair(kKeyFbid, NeutraliseFreeText(entry.fbid), kPairSeparator);
    pair(kKeyName, NeutraliseFreeText(entry.name), kPairSeparator);
    pair(kKeyFbName, NeutraliseFreeText(entry.fbName), kEntryEnd);
  }
  out += kTail;
  return out;
}

bool HasResultMarker(std::string_view body) {
  // The size is tested first because substr throws when the offset lies past the end.
  return body.size() >= kMarkerOffset + kMarker.size() && body.substr(kMarkerOffset, kMarker.size()) == kMarker;
}

std::optional<std::string_view> AnswerPayload(std::string_view body) {
  // A body of exactly 70 + 24 = 94 bytes passes and has an empty payload. The tail is cut by
  // length; its text is not compared.
  if (!HasResultMarker(body) || body.size() < kHeadLength + kTailLength) return std::nullopt;
  return body.substr(kHeadLength, body.size() - kHeadLength - kTailLength);
}

std::vector<std::string_view> SplitEntries(std::string_view payload) {
  std::vector<std::string_view> entries;
  while (!payload.empty()) {
    std::size_t end = payload.find(kEntryEnd);
    if (end == std::string_view::npos) {
      entries.push_back(payload);
      break;
    }
    // "a;;b" gives "a", "" and "b"; ParseEntry then drops the empty one.
    entries.push_back(payload.substr(0, end));
    payload.remove_prefix(end + 1);
  }
  return entries;
}

std::optional<std::string_view> GetStatsValue(std::string_view entry, std::string_view key) {
  std::size_t start = entry.find(key);
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view rest = entry.substr(start + key.size());
  return rest.substr(0, rest.find(kPairSeparator));
}

std::optional<FriendResult> ParseEntry(std::string_view entry) {
  auto name = GetStatsValue(entry, kKeyName);
  auto fbName = GetStatsValue(entry, kKeyFbName);
  auto score = GetStatsValue(entry, kKeyScore);
  auto time = GetStatsValue(entry, kKeyTime);
  auto fbid = GetStatsValue(entry, kKeyFbid);
  if (!name || !fbName || !score || !time || !fbid) return std::nullopt;
  auto scoreValue = ParseInteger(*score);
  auto timeValue = ParseFloat(*time);
  if (!scoreValue || !timeValue) return std::nullopt;
  return FriendResult{std::string(*name), std::string(*fbName), *scoreValue, *timeValue, std::string(*fbid)};
}

std::optional<std::vector<FriendResult>> ParseAnswer(std::string_view body) {
  auto payload = AnswerPayload(body);
  if (!payload) return std::nullopt;
  std::vector<FriendResult> results;
  for (std::string_view entry : SplitEntries(*payload)) {
    // An unreadable entry is skipped and the rest kept; a framed answer without entries gives an
    // empty vector, not nullopt.
    if (auto result = ParseEntry(entry)) results.push_back(std::move(*result));
  }
  return results;
}

}  // namespace stats
