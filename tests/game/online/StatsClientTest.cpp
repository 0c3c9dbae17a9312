// The statistics requests as the server receives them, byte for byte through a real HTTP server on
// 127.0.0.1, and the handling of the friends' answer.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "engine/core/Time.h"
#include "game/online/StatsEndpoints.h"
#include "game/online/StatsForms.h"
#include "protocol/FramedAnswer.h"
#include "tests/game/online/OnlineWorld.h"

using namespace engine;
using onlinetest::OnlineWorld;

namespace {

using Fields = stats::FormFields;

// Keeps order and repeats, so comparing the result with a list fails on a field that is missing,
// extra or out of place.
std::vector<std::string> Names(const Fields& f) {
  std::vector<std::string> out;
  for (const auto& [name, value] : f) out.push_back(name);
  return out;
}
// Gives the first field of that name. A missing name records a failure before "" comes back, so a
// check for an empty value cannot pass just because the field was left out.
std::string Value(const Fields& f, const std::string& name) {
  for (const auto& [n, v] : f)
    if (n == name) return v;
  ADD_FAILURE() << "no field " << name;
  return "";
}

const std::vector<std::string> kPlayerInfoFields = {
    "playerIdPOST",     "playerNamePOST",     "playerFbNamePOST",   "playerEmailPOST",
    "playerGenderPOST", "playerRegDatePOST",  "playerRegTimePOST",  "playerPlatformPOST",
    "PlayerVelmoraIdPOST", "TablePOST",       "updatePlayerInfoPOST", "zedrinHashPOST"};

// Settle between the two posts lets kRegistered go from 0 to 1 before the second form is built.
// That form keeps the same field names, with date, time and platform empty.
TEST(StatsClient, FirstPlayerInfoRegistersAndLaterOnesSendNoRegistration) {
  OnlineWorld online;
  online.Enter();
  PlayerPrefs::SetString(StoredKeys::kVelmoraID, onlinetest::kVelmoraId);
  PlayerManager& pm = online.player();
  pm.PlayerName = "Zoë & co";  // needs escaping on the wire
  pm.FacebookId = "10157";
  pm.FacebookName = "Zoe Lind";
  pm.FacebookEmail = "zoe+1@example.invalid";
  pm.FacebookGender = "female";
  ASSERT_EQ(PlayerPrefs::GetInt(StoredKeys::kRegistered), 0);

  auto before = std::chrono::system_clock::now();
  pm.StartRoutine(pm.PostPlayerInfo());
  online.Settle();
  auto after = std::chrono::system_clock::now();
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kRegistered), 1);
  pm.StartRoutine(pm.PostPlayerInfo());
  online.Settle();

  auto sent = online.Sent("/stats/write");
  ASSERT_EQ(sent.size(), 2u);
  const Fields& first = sent[0];
  EXPECT_EQ(Names(first), kPlayerInfoFields);
  EXPECT_EQ(Value(first, "playerIdPOST"), "10157");
  EXPECT_EQ(Value(first, "playerNamePOST"), "Zoë & co");
  EXPECT_EQ(Value(first, "playerFbNamePOST"), "Zoe Lind");
  EXPECT_EQ(Value(first, "playerEmailPOST"), "zoe+1@example.invalid");
  EXPECT_EQ(Value(first, "playerGenderPOST"), "female");
  std::string date = Value(first, "playerRegDatePOST"), time = Value(first, "playerRegTimePOST");
  EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d\d/\d\d/\d{4})"))) << date;
  EXPECT_TRUE(std::regex_match(time, std::regex(R"( \d\d:\d\d:\d\d)"))) << time;
  // The stamp is one reading of the UTC clock between the two readings around the request.
  RegistrationFields early = RegistrationAt(before, "android"), late = RegistrationAt(after, "android");
  // In a quick run all three stamps can be the same second, which the equality tests accept.
  // Otherwise zero-padded, fixed-width fields make text order follow clock order within a year:
  // "07/04/2026 09:59:59" < "07/04/2026 10:00:00".
  EXPECT_TRUE(date + time == early.date + early.time || date + time == late.date + late.time ||
              (early.date + early.time < date + time && date + time < late.date + late.time))
      << date << time;
  EXPECT_EQ(Value(first, "playerPlatformPOST"), "Android");
  EXPECT_EQ(Value(first, "PlayerVelmoraIdPOST"), onlinetest::kVelmoraId);
  EXPECT_EQ(Value(first, "TablePOST"), "playersInfo");
  EXPECT_EQ(Value(first, "updatePlayerInfoPOST"), "true");
  EXPECT_EQ(Value(first, "zedrinHashPOST"), onlinetest::kWriteHash);

  const Fields& second = sent[1];
  EXPECT_EQ(Names(second), kPlayerInfoFields);
  for (const char* empty : {"playerRegDatePOST", "playerRegTimePOST", "playerPlatformPOST"})
    EXPECT_EQ(Value(second, empty), "") << empty;
  EXPECT_EQ(Value(second, "zedrinHashPOST"), onlinetest::kWriteHash);
}

// Three attempts end in status 500, no connection and status 200. Only the last may set
// kRegistered; while it is 0, each new form carries the registration fields again.
TEST(StatsClient, RegisteredOnlyWhenTheServerTookIt) {
  OnlineWorld online;
  online.Enter();
  PlayerManager& pm = online.player();
  online.server.SetWriteStatus(500);
  pm.StartRoutine(pm.PostPlayerInfo());
  online.Settle();
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kRegistered), 0) << "a refused registration is sent again";

  // Settle can return here only because a request that fails to connect also leaves the client's
  // active count.
  online.world.engine->settings().Set("stats.writeUrl", "http://127.0.0.1:1/stats/write");  // nobody listens
  pm.StartRoutine(pm.PostPlayerInfo());
  online.Settle();
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kRegistered), 0);

  online.server.Use(*online.world.engine);
  online.server.SetWriteStatus(200);
  pm.StartRoutine(pm.PostPlayerInfo());
  online.Settle();
  EXPECT_EQ(PlayerPrefs::GetInt(StoredKeys::kRegistered), 1);
  auto sent = online.Sent("/stats/write");
  // Three posts but two records: the test server stores a body whatever status it answers with,
  // while the second attempt never reached it. So sent[0] is the refused post and sent[1] the
  // accepted one.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(Value(sent[0], "playerRegDatePOST"), "");
  EXPECT_NE(Value(sent[1], "playerRegDatePOST"), "") << "registration fields again after the failure";
}

// The id is stored before Enter because loading the level already sends the friends' read, whose
// hash depends on it.
TEST(StatsClient, LevelResultAndFriendsReadOfTheFirstLevel) {
  OnlineWorld online;
  PlayerPrefs::SetString(StoredKeys::kVelmoraID, onlinetest::kVelmoraId);
  LevelManager* lm = online.Enter();
  online.Settle();  // the friends' read of the level load

  lm->Score = 1234;
  lm->StartTime = Time::time() - 3.5f;
  PlayerManager& pm = online.player();
  // PostLevelInfo takes the level counted from 1, here 0 + 1 for table "level_1", whereas
  // GetOtherPlayers is given it counted from 0, so 6 reads "level_7".
  lm->StartRoutine(pm.PostLevelInfo(online.hub().CurrentLevel + 1));
  lm->Score = 1;  // values are taken when the routine starts
  online.Settle();
  pm.StartRoutine(pm.PostPlayerInfo());
  online.Settle();

  auto writes = online.Sent("/stats/write");
  ASSERT_EQ(writes.size(), 2u);
  const Fields& result = writes[0];
  EXPECT_EQ(Names(result), (std::vector<std::string>{"highScorePOST", "bestTimePOST", "playerIdPOST",
                                                     "PlayerVelmoraIdPOST", "TablePOST", "updatePlayerInfoPOST",
                                                     "zedrinHashPOST"}));
  EXPECT_EQ(Value(result, "highScorePOST"), "1234");
  EXPECT_EQ(Value(result, "bestTimePOST"), "3.5");
  EXPECT_EQ(Value(result, "playerIdPOST"), "") << "never logged in";
  EXPECT_EQ(Value(result, "TablePOST"), "level_1");
  EXPECT_EQ(Value(result, "updatePlayerInfoPOST"), "false");
  EXPECT_EQ(Value(result, "zedrinHashPOST"), onlinetest::kWriteHash);
  EXPECT_EQ(Value(writes[1], "zedrinHashPOST"), onlinetest::kWriteHash) << "one hash for every write";
  for (const char* empty : {"playerIdPOST", "playerFbNamePOST", "playerEmailPOST", "playerGenderPOST"})
    EXPECT_EQ(Value(writes[1], empty), "") << empty;

  auto reads = online.Sent("/stats/read");
  // The one read came from the level load; neither write caused another.
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0], (Fields{{"TablePOST", "level_1"},
                              {"playerIdPOST", ""},
                              {"PlayerVelmoraIdPOST", onlinetest::kVelmoraId},
                              {"zedrinHashPOST", onlinetest::kReadHash}}))
      << "no friend field without friends";
}

// The form repeats one field name per friend, in the order of AllFriends. The ids are unsorted so
// that sorting would show, and "f 2&x" holds a blank and an '&' that would break the form if sent
// unescaped.
TEST(StatsClient, FriendsReadListsEveryFriendInOrder) {
  OnlineWorld online;
  PlayerPrefs::SetString(StoredKeys::kVelmoraID, onlinetest::kVelmoraId);
  online.Enter();
  online.Settle();
  PlayerManager& pm = online.player();
  pm.FacebookId = "me-1";
  pm.AllFriends = {onlinetest::MakeFriend("f-3", "C"), onlinetest::MakeFriend("f-1", "A"),
                   onlinetest::MakeFriend("f 2&x", "B")};
  online.hub().CurrentLevel = 6;
  online.world.level()->StartRoutine(online.board().GetOtherPlayers(6));
  online.Settle();
  auto reads = online.Sent("/stats/read");
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[1], (Fields{{"TablePOST", "level_7"},
                              {"allFriendsPOST[]", "f-3"},
                              {"allFriendsPOST[]", "f-1"},
                              {"allFriendsPOST[]", "f 2&x"},
                              {"playerIdPOST", "me-1"},
                              {"PlayerVelmoraIdPOST", onlinetest::kVelmoraId},
                              {"zedrinHashPOST", onlinetest::kReadHash}}));
}

// Friends and house players a board gets from one answer.
struct Board {
  int friends = 0;
  int house = 0;
};
Board Count(const std::vector<LeaderboardPlayer>& rows) {
  Board b;
  // rfind with start 0 can match only at the beginning, so this is a prefix test. The conditional
  // yields one of the two counters itself, which ++ then raises.
  for (const auto& r : rows) (r.Name.rfind("Velmora ", 0) == 0 ? b.house : b.friends)++;
  return b;
}

std::string Entry(const std::string& name, const std::string& fbName, const std::string& score,
                  const std::string& time, const std::string& fbid) {
  // The order differs from the parameters': Entry("Bo", "Bo F", "7", "2", "b") gives "Friend
  // score:7|Friend time:2|Friend fbid:b|Friend name:Bo|Friend FbName:Bo F;". Numbers are passed as
  // text so that a case can use "lots" or "2,5".
  return "Friend score:" + score + "|Friend time:" + time + "|Friend fbid:" + fbid + "|Friend name:" + name +
         "|Friend FbName:" + fbName + ";";
}
// A framed answer around a hand-written payload.
std::string Framed(const std::string& payload) {
  // An answer without entries is just head and tail, so the payload is slipped in at kHeadLength.
  // Going round the builder lets a case frame malformed entries.
  std::string empty = stats::BuildAnswer({});
  return empty.substr(0, stats::kHeadLength) + payload + empty.substr(stats::kHeadLength);
}

// With an accepted frame, house players fill the board up to four rows: 0 friends bring 4, 2 bring
// 2, 5 bring none. Without a usable frame, or when logged out, 8 house players come instead.
TEST(StatsClient, AnswersFillTheBoardWithFriendsAndHousePlayers) {
  std::string two = Entry("Ann", "Ann F", "40", "3.5", "a") + Entry("", "Bo Fb", "7", "12.25", "b");
  std::string five;
  for (int i = 0; i < 5; ++i) five += Entry("P" + std::to_string(i), "", std::to_string(i), "4", "x");
  std::string wrongMarker = Framed(two);
  wrongMarker[60] = 'f';
  struct Case {
    const char* what;
    std::string body;
    bool connected;
    Board expected;
  };
  // A fault inside the payload costs only its own entry: with "lots" as B's score, A and C stay
  // and the result is {2, 2}. A lone bad entry gives {0, 4}, not {0, 8}, because the frame was
  // accepted.
  const Case cases[] = {
      {"no answer", "", true, {0, 8}},
      {"empty payload", Framed(""), true, {0, 4}},
      {"two entries", Framed(two), true, {2, 2}},
      {"five entries", Framed(five), true, {5, 0}},
      {"wrong marker", wrongMarker, true, {0, 8}},
      {"logged out before the answer", Framed(two), false, {0, 8}},
      {"marker but shorter than head and tail", Framed("").substr(0, 93), true, {0, 8}},
      {"an entry without its time", Framed(Entry("A", "", "1", "2", "a") + "Friend score:3|Friend fbid:c|Friend name:C|Friend FbName:;"), true, {1, 3}},
      {"a score that is no number", Framed(Entry("A", "", "1", "2", "a") + Entry("B", "", "lots", "2", "b") + Entry("C", "", "3", "2", "c")), true, {2, 2}},
      {"a time with a decimal comma", Framed(Entry("A", "", "1", "2,5", "a")), true, {0, 4}},
      {"last entry without its ';'", Framed(two.substr(0, two.size() - 1)), true, {2, 2}},
  };
  OnlineWorld online;
  online.Enter();
  online.Settle();
  for (const Case& c : cases) {
    Leaderboard& lb = online.board();
    // Rows left by the level load or the previous case would be counted too.
    lb.AllPlayers.clear();
    // The flag matters when the answer is handled: the same Framed(two) gives {2, 2} with it set
    // and {0, 8} without.
    online.hub().FacebookConnected = c.connected;
    lb.HandleFriendsAnswer(c.body);
    Board got = Count(lb.AllPlayers);
    EXPECT_EQ(got.friends, c.expected.friends) << c.what;
    EXPECT_EQ(got.house, c.expected.house) << c.what;
  }
}

// Takes an answer the whole way from the server to the rows. The level load's read receives it
// too, so the board is cleared before the read that is checked.
TEST(StatsClient, FriendRowsFromTheServerAnswer) {
  OnlineWorld online;
  auto ann = onlinetest::MakeFriend("a", "Ann");
  online.server.SetReadAnswer(Framed(Entry("Ann", "Ann F", "40", "3.5", "a") + Entry("", "Bo Fb", "-7", "12.25", "b")));
  online.Enter();
  online.Settle();
  online.board().AllPlayers.clear();
  online.hub().FacebookConnected = true;
  online.player().AllFriends = {ann, onlinetest::MakeFriend("b", "Bo")};
  online.world.level()->StartRoutine(online.board().GetOtherPlayers(0));
  online.Settle();
  const auto& rows = online.board().AllPlayers;
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].Name, "Ann");
  EXPECT_EQ(rows[0].HighScore, 40);
  EXPECT_FLOAT_EQ(rows[0].BestTime, 3.5f);
  EXPECT_FALSE(rows[0].LocalPlayer);
  EXPECT_EQ(rows[1].Name, "Bo Fb") << "an empty name shows the social-network name";
  EXPECT_EQ(rows[1].HighScore, -7);
  EXPECT_FALSE(rows[0].Avatar) << "Ann's picture has not arrived";
  EXPECT_EQ(Count(rows).house, 2);
}

// Plain http stays for loopback hosts and becomes https for the others, with port and path kept.
// The host decides, not the look of the text: "127.0.0.1.example.invalid" is a name that only
// starts like an address, and "user@" is not part of the host.
TEST(StatsEndpoints, SettingsWithSafeAddresses) {
  struct Case {
    const char* url;
    const char* used;
  };
  for (Case c : {Case{"http://127.0.0.1:8080/stats/write", "http://127.0.0.1:8080/stats/write"},
                 Case{"http://localhost/stats/read", "http://localhost/stats/read"},
                 Case{"http://[::1]:9/x", "http://[::1]:9/x"},
                 Case{"http://127.9.0.1/x", "http://127.9.0.1/x"},
                 Case{"http://stats.example.invalid/stats/write", "https://stats.example.invalid/stats/write"},
                 Case{"HTTP://10.0.0.5:8080/w", "https://10.0.0.5:8080/w"},
                 Case{"http://127.0.0.1.example.invalid/w", "https://127.0.0.1.example.invalid/w"},
                 Case{"http://user@127.0.0.1/w", "http://user@127.0.0.1/w"},
                 Case{"https://stats.example.invalid/r", "https://stats.example.invalid/r"}})
    EXPECT_EQ(SecureStatsUrl(c.url), c.used) << c.url;

  Settings shipped;
  shipped.Load("");
  StatsEndpoints e = StatsEndpoints::FromSettings(shipped);
  EXPECT_EQ(e.writeUrl, kDefaultStatsWriteUrl);
  EXPECT_EQ(e.readUrl, kDefaultStatsReadUrl);
  EXPECT_EQ(e.writeSalt.size(), 26u);
  // Where plain char is signed, a byte of 0x80 or more would be negative and pass without the
  // cast.
  for (char ch : e.writeSalt) EXPECT_TRUE(static_cast<unsigned char>(ch) < 0x80);
  // size() counts bytes: 32 characters of one byte and one of two make 34.
  EXPECT_EQ(e.readSalt.size(), 34u) << "33 characters, one of them two bytes long";
}

// One second over the turn of the year changes date and time together. Two separate clock readings
// could pair the old day with the new midnight.
TEST(StatsForms, RegistrationIsOneReadingOfTheUtcClock) {
  using namespace std::chrono;
  // 31 December 2026, one second before midnight UTC.
  sys_seconds lastSecond = sys_days{year{2026} / December / 31} + hours{23} + minutes{59} + seconds{59};
  RegistrationFields r = RegistrationAt(lastSecond, "ios");
  EXPECT_EQ(r.date, "12/31/2026");
  EXPECT_EQ(r.time, " 23:59:59");
  EXPECT_EQ(r.platform, "IPhonePlayer");
  RegistrationFields next = RegistrationAt(lastSecond + seconds{1}, "android");
  EXPECT_EQ(next.date + next.time, "01/01/2027 00:00:00");
  EXPECT_EQ(next.platform, "Android");
}

}  // namespace
