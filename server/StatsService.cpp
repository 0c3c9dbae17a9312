/*
 * Turns a form body into a checked store call and a text reply. Write and Read follow the same
 * path: Form::Parse checks the shape of the body, the required fields are looked up, the hash is
 * compared using that endpoint's salt, and the level and numbers are parsed before the store is
 * called. The first check that fails decides the reply, so a refused request does not touch the
 * store. A StoreError is not caught here and passes to the caller.
 */
#include "server/StatsService.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "protocol/Fields.h"
#include "protocol/FormCodec.h"
#include "protocol/RequestHash.h"

namespace stats {

namespace {

constexpr std::string_view kOk = "OK\n";

// Refuse(400, "missing field", "x") gives the body "error: missing field (x)" and a newline.
// StatsHttp cuts the logged reason out of that text by its "error: " prefix, so the two must
// change together.
Reply Refuse(int status, std::string reason, std::string_view field = {}) {
  Reply reply;
  reply.status = status;
  reply.body = "error: " + reason + (field.empty() ? std::string() : " (" + std::string(field) + ")") + "\n";
  reply.reason = std::move(reason);
  reply.field = std::string(field);
  return reply;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. PostgreSQL refuses such
// text, and the game could not show it; refusing it here keeps both databases alike.
bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    // The leading bits give the sequence length. 0 marks a byte that cannot start a character: a
    // continuation byte, or 0xF8 and above.
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    // The mask keeps the payload bits of the first byte: 0x1f, 0x0f or 0x07 for lengths 2, 3 and
    // 4. For E2 82 AC the code grows from 0x2 to 0x82 to 0x20AC.
    std::uint32_t code = length == 1 ? c : c & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      code = (code << 6) | (next & 0x3f);
    }
    // Smallest code that needs each length, indexed by length. C0 80 decodes to 0 in two bytes,
    // below 0x80, and is refused as overlong.
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    i += length;
  }
  return true;
}

// A field name as it may appear in a log and an error text: short, whatever was sent.
std::string ShownName(std::string_view name) {
  constexpr std::size_t kShownNameBytes = 64;
  return std::string(name.substr(0, kShownNameBytes));
}

// The decoded form, grouped by name, with every value checked against the limits. Values keep
// their order of arrival.
class Form {
 public:
  // allowed: every name this request may carry; repeatable: the one name that may come many times.
  static std::optional<Form> Parse(std::string_view body, const Limits& limits, std::span<const std::string_view> allowed,
                                   std::string_view repeatable, Reply& refusal) {
    // Fails only on a body that cannot be decoded; what the fields hold is checked below.
    auto fields = DecodeForm(body);
    if (!fields) {
      refusal = Refuse(400, "the body is not a URL-encoded form");
      return std::nullopt;
    }
    if (fields->size() > limits.maxFields) {
      refusal = Refuse(400, "too many fields");
      return std::nullopt;
    }
    Form form;
    for (auto& [name, value] : *fields) {
      // Comes first, so the later refusals can show the name in full: by then it is one of the
      // allowed names.
      if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
        refusal = Refuse(400, "unknown field", ShownName(name));
        return std::nullopt;
      }
      if (value.size() > limits.maxFieldBytes) {
        refusal = Refuse(400, "field too long", name);
        return std::nullopt;
      }
      // Needs its own check because NUL is valid UTF-8 and would pass the next one.
      if (value.find('\0') != std::string::npos) {
        refusal = Refuse(400, "field holds a NUL byte", name);
        return std::nullopt;
      }
      if (!IsValidUtf8(value)) {
        refusal = Refuse(400, "field is not UTF-8", name);
        return std::nullopt;
      }
      // This creates the entry, and it either gets a value below or the whole form is dropped. A
      // name in the map therefore has at least one value, which One() relies on when it calls
      // front().
      auto& values = form.values_[name];
      if (!values.empty() && name != repeatable) {
        refusal = Refuse(400, "repeated field", name);
        return std::nullopt;
      }
      values.push_back(std::move(value));
    }
    return form;
  }

  // The value of a field that must be there once; nothing (and the refusal) when it is missing.
  const std::string* One(std::string_view name, Reply& refusal) const {
    // Tests presence only: a field sent with an empty value is found. The pointer is valid as long
    // as the form lives.
    auto found = values_.find(std::string(name));
    if (found == values_.end()) {
      refusal = Refuse(400, "missing field", name);
      return nullptr;
    }
    return &found->second.front();
  }

  // An absent name gives a shared empty list, so a reference can be returned and callers need no
  // separate check.
  const std::vector<std::string>& All(std::string_view name) const {
    static const std::vector<std::string> kNone;
    auto found = values_.find(std::string(name));
    return found == values_.end() ? kNone : found->second;
  }

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> values_;
};

// "level_N" for N from 1 to the limit, digits only, no leading zero: the table is data that names
// a level, never a name handed to the database.
std::optional<int> LevelFromTable(std::string_view table, int maxLevel) {
  if (!table.starts_with(kLevelTablePrefix)) return std::nullopt;
  std::string_view digits = table.substr(kLevelTablePrefix.size());
  // Nine digits reach at most 999999999, which fits an int, so std::stoi below cannot overflow.
  // With a limit of 1000, "12" gives 12, while "012", "1001" and an empty number are refused.
  if (digits.empty() || digits.size() > 9 || digits.front() == '0') return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  int level = std::stoi(std::string(digits));
  if (level > maxLevel) return std::nullopt;
  return level;
}

// A run's time as the game sends it: the neutral format, or a decimal comma from a device whose
// regional format used one before the client sent the neutral format everywhere.
std::optional<float> ParseTime(std::string text) {
  // "12,5" becomes "12.5". Text with a period, such as "1,234.5", or with several commas is left
  // as it is for ParseFloat to judge.
  if (text.find('.') == std::string::npos && std::count(text.begin(), text.end(), ',') == 1) {
    std::replace(text.begin(), text.end(), ',', '.');
  }
  auto time = ParseFloat(text);
  if (!time || *time < 0) return std::nullopt;
  return time;
}

// The caller picks the salt, so a hash made for one endpoint fits the other only if both salts are
// equal.
bool HashMatches(const std::string& velmoraId, const std::string& salt, const std::string& hash) {
  return HashesEqual(RequestHash(velmoraId, salt), hash);
}

constexpr std::string_view kPlayerFields[] = {kFieldPlayerId,  kFieldPlayerName, kFieldPlayerFbName,
                                              kFieldPlayerEmail, kFieldPlayerGender, kFieldRegDate,
                                              kFieldRegTime,   kFieldPlatform,   kFieldVelmoraId,
                                              kFieldTable,     kFieldUpdatePlayerInfo, kFieldHash};
constexpr std::string_view kResultFields[] = {kFieldHighScore, kFieldBestTime, kFieldPlayerId, kFieldVelmoraId,
                                              kFieldTable,     kFieldUpdatePlayerInfo, kFieldHash};
// Must hold every name in the two lists above. Parse refuses a name absent from here as unknown,
// and HasExactly walks only this list, so a field added to one kind alone would neither be
// accepted nor demanded.
constexpr std::string_view kWriteFields[] = {kFieldPlayerId,  kFieldPlayerName, kFieldPlayerFbName,
                                             kFieldPlayerEmail, kFieldPlayerGender, kFieldRegDate,
                                             kFieldRegTime,   kFieldPlatform,   kFieldVelmoraId,
                                             kFieldTable,     kFieldUpdatePlayerInfo, kFieldHash,
                                             kFieldHighScore, kFieldBestTime};
// The friend field is the one that may repeat, and the only one Read does not require.
constexpr std::string_view kReadFields[] = {kFieldTable, kFieldFriend, kFieldPlayerId, kFieldVelmoraId, kFieldHash};

// Every field of the kind must be there; a field of the other write kind must not.
bool HasExactly(const Form& form, std::span<const std::string_view> expected, Reply& refusal) {
  for (std::string_view name : kWriteFields) {
    bool wanted = std::find(expected.begin(), expected.end(), name) != expected.end();
    // A field sent empty counts as present, so a player without an e-mail address still sends that
    // field. A player name in a level result is refused as unexpected.
    bool present = !form.All(name).empty();
    if (wanted && !present) {
      refusal = Refuse(400, "missing field", name);
      return false;
    }
    if (!wanted && present) {
      refusal = Refuse(400, "unexpected field", name);
      return false;
    }
  }
  return true;
}

}  // namespace

Reply StatsService::Write(std::string_view body) {
  Reply refusal;
  auto form = Form::Parse(body, limits_, kWriteFields, {}, refusal);
  if (!form) return refusal;
  // Read ahead of the other fields because its value decides which of them must be there.
  const std::string* update = form->One(kFieldUpdatePlayerInfo, refusal);
  if (!update) return refusal;
  if (*update != "true" && *update != "false") return Refuse(400, "must be true or false", kFieldUpdatePlayerInfo);
  bool playerInfo = *update == "true";
  if (!HasExactly(*form, playerInfo ? std::span<const std::string_view>(kPlayerFields) : std::span<const std::string_view>(kResultFields), refusal)) return refusal;

  // HasExactly has confirmed every field of this kind, so the One() calls from here on cannot
  // return null and are dereferenced directly. Removing a name from a field list breaks this for
  // its lookup.
  const std::string& velmoraId = *form->One(kFieldVelmoraId, refusal);
  const std::string& table = *form->One(kFieldTable, refusal);
  // Presence was checked above, but not content, and the identifier is the key under which the
  // store keeps the player.
  if (velmoraId.empty()) return Refuse(400, "empty player identifier", kFieldVelmoraId);
  if (!HashMatches(velmoraId, salts_.write, *form->One(kFieldHash, refusal))) {
    return Refuse(403, "request hash does not match", kFieldHash);
  }

  if (playerInfo) {
    if (table != kPlayersTable) return Refuse(400, "player info goes to the player table", kFieldTable);
    // Values are matched by position, so their order must follow the member order of PlayerInfo.
    PlayerInfo player{velmoraId,
                      *form->One(kFieldPlayerId, refusal),
                      *form->One(kFieldPlayerName, refusal),
                      *form->One(kFieldPlayerFbName, refusal),
                      *form->One(kFieldPlayerEmail, refusal),
                      *form->One(kFieldPlayerGender, refusal),
                      *form->One(kFieldRegDate, refusal),
                      *form->One(kFieldRegTime, refusal),
                      *form->One(kFieldPlatform, refusal)};
    store_.SavePlayer(player);
  } else {
    // Level, score and time are all parsed before the store call, so a bad value leaves nothing
    // half saved.
    auto level = LevelFromTable(table, limits_.maxLevel);
    if (!level) return Refuse(400, "not a level table", kFieldTable);
    auto score = ParseInteger(*form->One(kFieldHighScore, refusal));
    if (!score) return Refuse(400, "not an integer", kFieldHighScore);
    auto time = ParseTime(*form->One(kFieldBestTime, refusal));
    if (!time) return Refuse(400, "not a time in seconds", kFieldBestTime);
    store_.SaveResult(LevelResult{velmoraId, *form->One(kFieldPlayerId, refusal), *level, *score, *time});
  }
  // Reached only when the store returned without throwing, so OK means the write went through,
  // even if an older, better result was kept.
  return Reply{200, std::string(kOk), {}, {}};
}

Reply StatsService::Read(std::string_view body) {
  Reply refusal;
  auto form = Form::Parse(body, limits_, kReadFields, kFieldFriend, refusal);
  if (!form) return refusal;
  const std::string* table = form->One(kFieldTable, refusal);
  // Each lookup runs only if the one before succeeded, so refusal names the first missing field,
  // and a non-null hash proves that all four were found.
  const std::string* playerId = table ? form->One(kFieldPlayerId, refusal) : nullptr;
  const std::string* velmoraId = playerId ? form->One(kFieldVelmoraId, refusal) : nullptr;
  const std::string* hash = velmoraId ? form->One(kFieldHash, refusal) : nullptr;
  if (!hash) return refusal;
  if (velmoraId->empty()) return Refuse(400, "empty player identifier", kFieldVelmoraId);
  if (!HashMatches(*velmoraId, salts_.read, *hash)) return Refuse(403, "request hash does not match", kFieldHash);
  auto level = LevelFromTable(*table, limits_.maxLevel);
  if (!level) return Refuse(400, "not a level table", kFieldTable);
  const std::vector<std::string>& friends = form->All(kFieldFriend);
  // Counts ids as sent, duplicates included. With the default limits, 1000 friends and the four
  // other fields make 1004, under the 1024 fields Parse allows. No friends at all is accepted and
  // gives an answer built from an empty list.
  if (friends.size() > limits_.maxFriendsPerRead) return Refuse(400, "too many friends", kFieldFriend);
  return Reply{200, BuildAnswer(store_.ReadFriends(*level, friends)), {}, {}};
}

}  // namespace stats
