#pragma once
// The framed answer of the friends' results request. The game checks only the result marker inside
// a fixed-length head, cuts the head and the tail away and reads the payload: friend entries, each
// ended by ";", each a run of key-value pairs separated by "|". The server builds it, the game reads
// it; both use these helpers so the two sides cannot drift apart.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stats {

inline constexpr std::size_t kHeadLength = 70;
inline constexpr std::size_t kTailLength = 24;
inline constexpr std::size_t kMarkerOffset = 56;
inline constexpr std::string_view kMarker = "color:#000";
inline constexpr char kEntryEnd = ';';
inline constexpr char kPairSeparator = '|';

// One friend's best result on one level, as the answer carries it.
struct FriendResult {
  std::string name;    // in-game name; may be empty
  std::string fbName;  // social-network name, shown when the in-game name is empty
  std::int64_t score = 0;
  float time = 0;  // seconds
  std::string fbid;  // social-network id, matched against the asker's friends for the portrait

  const std::string& ShownName() const { return name.empty() ? fbName : name; }
  bool operator==(const FriendResult&) const = default;
};

// Numbers in the neutral format the game sends and reads whatever the device's regional format:
// plain decimal integers, floats with at most seven significant digits and a full stop.
std::string FormatFloat(float value);
std::optional<std::int64_t> ParseInteger(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);  // finite values only

// Free text with the two framing characters replaced by look-alikes ("|" by U+00A6 BROKEN BAR, ";"
// by U+037E GREEK QUESTION MARK) so a name can never end a value or an entry; all else is kept.
std::string NeutraliseFreeText(std::string_view text);

// The whole answer for the given entries, in order. The numbers come first in every entry: the
// game takes the first occurrence of a key, so free text placed after them cannot shadow them.
std::string BuildAnswer(const std::vector<FriendResult>& entries);

// Reading, as the game does it.
// True when the text is long enough to hold the marker and holds it at its place.
bool HasResultMarker(std::string_view body);
// The payload between head and tail, or nothing when the marker is missing or the text is too short
// to hold both head and tail.
std::optional<std::string_view> AnswerPayload(std::string_view body);
// The entries of a payload in order: each piece ended by ";", and a last piece without its ";" when
// it is not empty (a truncated answer keeps its last entry).
std::vector<std::string_view> SplitEntries(std::string_view payload);
// The value after the first occurrence of key, up to the next "|" or the end of the entry; not
// trimmed. Nothing when the key does not occur.
std::optional<std::string_view> GetStatsValue(std::string_view entry, std::string_view key);
// One entry, or nothing when a key is missing or a number does not parse.
std::optional<FriendResult> ParseEntry(std::string_view entry);
// Every usable entry of the answer, or nothing when the answer is not usable at all.
std::optional<std::vector<FriendResult>> ParseAnswer(std::string_view body);

}  // namespace stats
