// The statistics server as the game and a hostile client see it: a real pellavia-stats process on
// 127.0.0.1 over each database, driven over HTTP.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <pqxx/pqxx>
#include <random>
#include <thread>

#include "protocol/Fields.h"
#include "protocol/FormCodec.h"
#include "protocol/FramedAnswer.h"
#include "protocol/RequestHash.h"
#include "tests/server/StatsServerProcess.h"

namespace stats {

void PrintTo(const FriendResult& r, std::ostream* out) {
  *out << "{name " << ::testing::PrintToString(r.name) << ", fbName " << ::testing::PrintToString(r.fbName) << ", score "
       << r.score << ", time " << r.time << ", fbid " << ::testing::PrintToString(r.fbid) << "}";
}

namespace {

using testing::RunStatsServer;
using testing::StatsServerProcess;

// Salts shaped like the game's: 26 ASCII characters, and 33 characters with one non-ASCII letter.
const std::string kWriteSalt = "TestWriteSaltOf26AsciiChrs";
const std::string kReadSalt = "TestReadSaltOf33CharactersWith\xC3\xB8ne";

std::string PlayerId(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return text;
}

FormFields PlayerInfoForm(const std::string& velmoraId, const std::string& fbId, const std::string& name,
                          const std::string& fbName) {
  return {{"playerIdPOST", fbId},        {"playerNamePOST", name},
          {"playerFbNamePOST", fbName},  {"playerEmailPOST", "someone@example.org"},
          {"playerGenderPOST", "female"}, {"playerRegDatePOST", "12/24/2026"},
          {"playerRegTimePOST", " 18:05:09"}, {"playerPlatformPOST", "Android"},
          {"PlayerVelmoraIdPOST", velmoraId}, {"TablePOST", "playersInfo"},
          {"updatePlayerInfoPOST", "true"},  {"zedrinHashPOST", RequestHash(velmoraId, kWriteSalt)}};
}

FormFields ResultForm(const std::string& velmoraId, const std::string& fbId, int level, std::int64_t score,
                      const std::string& time) {
  return {{"highScorePOST", std::to_string(score)}, {"bestTimePOST", time},
          {"playerIdPOST", fbId},                   {"PlayerVelmoraIdPOST", velmoraId},
          {"TablePOST", LevelTable(level)},         {"updatePlayerInfoPOST", "false"},
          {"zedrinHashPOST", RequestHash(velmoraId, kWriteSalt)}};
}

FormFields ReadForm(int level, const std::vector<std::string>& friends, const std::string& velmoraId = PlayerId(999)) {
  FormFields form = {{"TablePOST", LevelTable(level)}};
  for (const std::string& id : friends) form.emplace_back("allFriendsPOST[]", id);
  form.emplace_back("playerIdPOST", "900");
  form.emplace_back("PlayerVelmoraIdPOST", velmoraId);
  form.emplace_back("zedrinHashPOST", RequestHash(velmoraId, kReadSalt));
  return form;
}

struct Answer {
  int status = 0;
  std::string body;
};

class Client {
 public:
  explicit Client(int port) : http_("127.0.0.1", port) {
    http_.set_keep_alive(true);
    http_.set_tcp_nodelay(true);  // else each request on a kept-alive connection waits for a delayed ACK
    http_.set_read_timeout(30, 0);
  }
  Answer PostRaw(const std::string& path, const std::string& body,
                 const std::string& type = "application/x-www-form-urlencoded") {
    auto result = http_.Post(path.c_str(), body, type.c_str());
    if (!result) return {0, "transport error " + httplib::to_string(result.error())};
    return {result->status, result->body};
  }
  Answer Write(const FormFields& form) { return PostRaw("/stats/write", EncodeForm(form)); }
  Answer Read(const FormFields& form) { return PostRaw("/stats/read", EncodeForm(form)); }

 private:
  httplib::Client http_;
};

enum class Database { Sqlite, Postgres };

std::string DatabaseName(const ::testing::TestParamInfo<Database>& info) {
  return info.param == Database::Sqlite ? "Sqlite" : "Postgres";
}

class StatsServerTest : public ::testing::TestWithParam<Database> {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("pellavia-stats-test-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(folder_);
    saltsPath_ = (folder_ / "salts.json").string();
    std::ofstream(saltsPath_) << nlohmann::json{{"write", kWriteSalt}, {"read", kReadSalt}}.dump();
    if (GetParam() == Database::Sqlite) {
      databaseUrl_ = "sqlite:" + (folder_ / "stats.db").string();
    } else {
      const char* url = std::getenv("PELLAVIA_TEST_POSTGRES_URL");
      ASSERT_TRUE(url) << "run the PostgreSQL cases through tests/server/with-postgres.sh";
      databaseUrl_ = url;
      pqxx::connection connection(databaseUrl_);
      pqxx::work work(connection);
      work.exec("DROP TABLE IF EXISTS players, results");
      work.commit();
    }
    server_ = StartServer();
    ASSERT_NE(server_->Port(), 0) << server_->Log();
    client_ = std::make_unique<Client>(server_->Port());
  }

  void TearDown() override {
    client_.reset();
    if (server_) {
      std::string log = server_->Log();
      EXPECT_EQ(server_->Stop(), 0) << "a clean stop on SIGTERM\n" << log;
    }
    std::filesystem::remove_all(folder_);
  }

  std::unique_ptr<StatsServerProcess> StartServer() {
    return std::make_unique<StatsServerProcess>(std::vector<std::string>{
        "--listen", "127.0.0.1:0", "--db", databaseUrl_, "--salts", saltsPath_, "--threads", "24"});
  }

  // The friends' entries of a read answer that must be framed correctly.
  std::vector<FriendResult> ReadFriends(int level, const std::vector<std::string>& friends) {
    Answer answer = client_->Read(ReadForm(level, friends));
    EXPECT_EQ(answer.status, 200) << answer.body;
    auto parsed = ParseAnswer(answer.body);
    EXPECT_TRUE(parsed) << answer.body;
    return parsed.value_or(std::vector<FriendResult>{});
  }

  void Register(int n, const std::string& fbId, const std::string& name, const std::string& fbName = "Fb") {
    Answer answer = client_->Write(PlayerInfoForm(PlayerId(n), fbId, name, fbName));
    ASSERT_EQ(answer.status, 200) << answer.body;
  }
  void Result(int n, const std::string& fbId, int level, std::int64_t score, const std::string& time) {
    Answer answer = client_->Write(ResultForm(PlayerId(n), fbId, level, score, time));
    ASSERT_EQ(answer.status, 200) << answer.body;
  }

  static inline int counter_ = 0;
  std::filesystem::path folder_;
  std::string saltsPath_;
  std::string databaseUrl_;
  std::unique_ptr<StatsServerProcess> server_;
  std::unique_ptr<Client> client_;
};

TEST_P(StatsServerTest, AnswersAskedFriendsWithAResultInTheGamesFrame) {
  Register(1, "101", "Ann|a;b", "Ann Fb");
  Register(2, "102", "", "Bob; the |Fb|");
  Register(3, "103", "Cid", "Cid Fb");  // no result on level 1
  Register(4, "104", "Dee", "Dee Fb");  // not asked
  Result(1, "101", 1, 40, "3.5");
  Result(2, "102", 1, 55, "4.25");
  Result(3, "103", 2, 10, "9");
  Result(4, "104", 1, 99, "1");

  Answer answer = client_->Read(ReadForm(1, {"101", "102", "103", "unknown"}));
  ASSERT_EQ(answer.status, 200);
  ASSERT_GE(answer.body.size(), kHeadLength + kTailLength);
  EXPECT_EQ(answer.body.substr(56, 10), "color:#000");
  EXPECT_EQ(answer.body.substr(kHeadLength, answer.body.size() - kHeadLength - kTailLength),
            "Friend score:55|Friend time:4.25|Friend fbid:102|Friend name:|Friend FbName:Bob\xCD\xBE the "
            "\xC2\xA6" "Fb\xC2\xA6;"
            "Friend score:40|Friend time:3.5|Friend fbid:101|Friend name:Ann\xC2\xA6" "a\xCD\xBE" "b|Friend FbName:Ann Fb;");
  EXPECT_EQ(answer.body, BuildAnswer(*ParseAnswer(answer.body)));

  EXPECT_EQ(ReadFriends(1, {}).size(), 0u);
  EXPECT_EQ(ReadFriends(3, {"101", "102"}).size(), 0u);
  auto level2 = ReadFriends(2, {"103"});
  ASSERT_EQ(level2.size(), 1u);
  EXPECT_EQ(level2[0], (FriendResult{"Cid", "Cid Fb", 10, 9.f, "103"}));
}

TEST_P(StatsServerTest, ProfilesKeepWhatEmptyFieldsDoNotSay) {
  Register(1, "", "Ann");       // before the social-network login: no id yet
  Result(1, "", 1, 5, "2");
  EXPECT_EQ(ReadFriends(1, {""}).size(), 0u) << "an empty id is nobody's friend";
  Register(1, "101", "", "Ann Fb");  // after the login; the in-game name is not sent again
  auto friends = ReadFriends(1, {"101"});
  ASSERT_EQ(friends.size(), 1u);
  EXPECT_EQ(friends[0].name, "Ann");
  EXPECT_EQ(friends[0].fbName, "Ann Fb");
  Result(1, "", 1, 6, "2");  // a later result without the id keeps the link
  EXPECT_EQ(ReadFriends(1, {"101"}).at(0).score, 6);
  Result(5, "105", 1, 1, "1");  // a result before any player info still links and lists the player
  EXPECT_EQ(ReadFriends(1, {"105"}).at(0), (FriendResult{"", "", 1, 1.f, "105"}));
}

TEST_P(StatsServerTest, BestResultRanksByScoreThenTime) {
  struct Step {
    std::int64_t score;
    const char* time;
    std::int64_t keptScore;
    float keptTime;
  } steps[] = {
      {50, "3", 50, 3.f},      // first result
      {40, "2", 50, 3.f},      // faster but lower score: the board ranks by score first
      {40, "5", 50, 3.f},      // worse in both: never lowers
      {50, "3.5", 50, 3.f},    // same score, slower
      {50, "2,5", 50, 2.5f},   // same score, faster (sent with a decimal comma)
      {60, "9", 60, 9.f},      // higher score, however slow
      {-1, "0.1", 60, 9.f},
  };
  Register(1, "101", "Ann");
  for (const Step& step : steps) {
    Result(1, "101", 4, step.score, step.time);
    auto friends = ReadFriends(4, {"101"});
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_EQ(friends[0].score, step.keptScore) << step.score << " / " << step.time;
    EXPECT_EQ(friends[0].time, step.keptTime) << step.score << " / " << step.time;
  }
  // Two installations of one social-network account: the better of the two is listed, once.
  Register(2, "101", "Ann on a tablet");
  Result(2, "101", 4, 70, "20");
  auto friends = ReadFriends(4, {"101", "101"});
  ASSERT_EQ(friends.size(), 1u);
  EXPECT_EQ(friends[0], (FriendResult{"Ann on a tablet", "Fb", 70, 20.f, "101"}));
}

TEST_P(StatsServerTest, FriendsAreListedBestFirstAndTiesInIdOrder) {
  struct Run {
    int player;
    const char* fbId;
    const char* name;
    std::int64_t score;
    const char* time;
  } runs[] = {
      {1, "203", "Cid", 50, "3"},      // ties 201 in score and time: listed after it by id
      {2, "201", "Ann", 50, "3"},
      {3, "202", "Bob", 50, "2"},      // same score, faster
      {4, "204", "Dee", 70, "9"},      // best score, however slow
      {6, "205", "Eve", 10, "1"},      // two devices of one account tied in both:
      {5, "205", "Eve 2", 10, "1"},    // the player with the smaller identifier is listed
      {7, "206", "Fay", 5, "1"},       // not asked
  };
  for (const Run& run : runs) {
    Register(run.player, run.fbId, run.name);
    Result(run.player, run.fbId, 7, run.score, run.time);
  }
  EXPECT_EQ(ReadFriends(7, {"205", "201", "202", "203", "204", "201", "999"}),
            (std::vector<FriendResult>{{"Dee", "Fb", 70, 9.f, "204"},
                                       {"Bob", "Fb", 50, 2.f, "202"},
                                       {"Ann", "Fb", 50, 3.f, "201"},
                                       {"Cid", "Fb", 50, 3.f, "203"},
                                       {"Eve 2", "Fb", 10, 1.f, "205"}}));
}

TEST_P(StatsServerTest, HashesAreCheckedWithTheRightSalt) {
  Register(1, "101", "Ann");
  Result(1, "101", 1, 1, "1");
  FormFields info = PlayerInfoForm(PlayerId(1), "101", "Mallory", "");
  FormFields result = ResultForm(PlayerId(1), "101", 1, 1000, "0.5");
  FormFields read = ReadForm(1, {"101"});
  struct Case {
    FormFields* form;
    std::string hash;
  } cases[] = {
      {&info, RequestHash(PlayerId(1), kReadSalt)},     // read salt on a write
      {&result, RequestHash(PlayerId(2), kWriteSalt)},  // another player's hash
      {&result, ""},
      {&result, std::string(32, '0')},
      {&read, RequestHash(PlayerId(999), kWriteSalt)},  // write salt on a read
      {&read, RequestHash(PlayerId(999), kReadSalt).substr(0, 31)},
  };
  for (Case& c : cases) {
    FormFields form = *c.form;
    form.back().second = c.hash;
    Answer answer = c.form == &read ? client_->Read(form) : client_->Write(form);
    EXPECT_EQ(answer.status, 403) << answer.body;
  }
  EXPECT_EQ(ReadFriends(1, {"101"}).at(0), (FriendResult{"Ann", "Fb", 1, 1.f, "101"}));
}

// Every field of every request left out, and sent twice: a 400 naming the field, nothing stored.
TEST_P(StatsServerTest, EveryFieldMissingOrRepeatedIsRefused) {
  const std::pair<const char*, FormFields> requests[] = {
      {"/stats/write", PlayerInfoForm(PlayerId(1), "101", "Ann", "Fb")},
      {"/stats/write", ResultForm(PlayerId(1), "101", 1, 10, "1")},
      {"/stats/read", ReadForm(1, {"101"})},
  };
  Client& client = *client_;
  for (const auto& [path, form] : requests) {
    for (std::size_t i = 0; i < form.size(); ++i) {
      const std::string& name = form[i].first;
      FormFields missing = form;
      missing.erase(missing.begin() + static_cast<long>(i));
      FormFields repeated = form;
      repeated.insert(repeated.begin() + static_cast<long>(i), form[i]);
      Answer withoutIt = client.PostRaw(path, EncodeForm(missing));
      Answer twice = client.PostRaw(path, EncodeForm(repeated));
      if (name == kFieldFriend) {
        EXPECT_EQ(withoutIt.status, 200) << "no friends is a valid read";
        EXPECT_EQ(twice.status, 200) << "the friend field repeats";
        continue;
      }
      EXPECT_EQ(withoutIt.status, 400) << path << " without " << name << ": " << withoutIt.body;
      EXPECT_NE(withoutIt.body.find(name), std::string::npos) << withoutIt.body;
      EXPECT_EQ(twice.status, 400) << path << " with " << name << " twice: " << twice.body;
      EXPECT_NE(twice.body.find(name), std::string::npos) << twice.body;
    }
  }
  EXPECT_EQ(ReadFriends(1, {"101"}).size(), 0u);
  // A field of the other write kind does not belong.
  FormFields mixed = ResultForm(PlayerId(1), "101", 1, 10, "1");
  mixed.emplace_back("playerNamePOST", "Ann");
  EXPECT_EQ(client.Write(mixed).status, 400);
  mixed.back() = {"somethingElse", "x"};
  EXPECT_EQ(client.Write(mixed).status, 400);
}

// SQL in every field is data: stored and returned as sent where the field is free text, refused
// where the field has a shape. A NUL byte is refused everywhere (PostgreSQL text cannot hold it).
TEST_P(StatsServerTest, SqlTextAndNulBytesInEveryField) {
  const std::string injections[] = {
      "'; DROP TABLE players; --",
      "\" OR 1=1 --",
      "level_1; DELETE FROM results",
      "x') ON CONFLICT DO NOTHING; --",
      "%00",
      "$1",
      "?1",
  };
  const std::pair<const char*, FormFields> requests[] = {
      {"/stats/write", PlayerInfoForm(PlayerId(1), "101", "Ann", "Fb")},
      {"/stats/write", ResultForm(PlayerId(1), "101", 1, 10, "1")},
      {"/stats/read", ReadForm(1, {"101"})},
  };
  // Fields whose value the server parses or checks; all others are free text.
  const std::map<std::string, int, std::less<>> shaped = {{"highScorePOST", 400},      {"bestTimePOST", 400},
                                                          {"TablePOST", 400},          {"updatePlayerInfoPOST", 400},
                                                          {"zedrinHashPOST", 403},     {"PlayerVelmoraIdPOST", 403}};
  for (const auto& [path, form] : requests) {
    for (std::size_t i = 0; i < form.size(); ++i) {
      const std::string& name = form[i].first;
      for (const std::string& injection : injections) {
        FormFields changed = form;
        changed[i].second = injection;
        Answer answer = client_->PostRaw(path, EncodeForm(changed));
        auto expected = shaped.find(name);
        EXPECT_EQ(answer.status, expected == shaped.end() ? 200 : expected->second)
            << path << " " << name << " = " << injection << ": " << answer.body;
      }
      FormFields withNul = form;
      withNul[i].second = std::string("a\0b", 3);
      Answer answer = client_->PostRaw(path, EncodeForm(withNul));
      EXPECT_EQ(answer.status, 400) << path << " " << name << " with a NUL byte: " << answer.body;
    }
  }
  // The free text came back as sent, and the tables are all there.
  Register(1, "101", "Ann");
  Register(2, "'; DROP TABLE players; --", "Robert'); DROP TABLE results;--", "\" OR 1=1 --");
  Result(2, "'; DROP TABLE players; --", 1, 77, "7");
  auto friends = ReadFriends(1, {"'; DROP TABLE players; --", "101"});
  ASSERT_EQ(friends.size(), 2u);
  EXPECT_EQ(friends[0], (FriendResult{"Robert')\xCD\xBE DROP TABLE results\xCD\xBE--", "\" OR 1=1 --", 77, 7.f,
                                      "'\xCD\xBE DROP TABLE players\xCD\xBE --"}));
  EXPECT_EQ(friends[1].fbid, "101");
}

TEST_P(StatsServerTest, HugeAndGarbledBodiesGetAClearRefusal) {
  const Answer tooLarge = client_->PostRaw("/stats/write", std::string(200 * 1024, 'a'));
  EXPECT_EQ(tooLarge.status, 413);
  EXPECT_EQ(tooLarge.body, "error: the body is too large\n");

  std::vector<std::string> manyFriends(1001, "12345678901234567");
  EXPECT_EQ(client_->Read(ReadForm(1, manyFriends)).status, 400);
  manyFriends.resize(1000);
  EXPECT_EQ(client_->Read(ReadForm(1, manyFriends)).status, 200);

  FormFields longName = PlayerInfoForm(PlayerId(1), "101", std::string(257, 'n'), "");
  EXPECT_EQ(client_->Write(longName).status, 400);
  longName[1].second = std::string(256, 'n');
  EXPECT_EQ(client_->Write(longName).status, 200);

  std::string manyFields;
  for (int i = 0; i < 2000; ++i) manyFields += "a=1&";
  const std::string garbled[] = {
      manyFields,
      "playerIdPOST=%zz",
      "%",
      "====&&&&",
      EncodeForm({{"playerNamePOST", "\xC3\x28"}}),          // invalid UTF-8
      EncodeForm({{"playerNamePOST", "\xED\xA0\x80"}}),      // a surrogate
      EncodeForm({{"playerNamePOST", "\xC0\xAF"}}),          // overlong
      EncodeForm({{"TablePOST", "level_0"}}),
  };
  for (const std::string& body : garbled) {
    for (const char* path : {"/stats/write", "/stats/read"}) {
      Answer answer = client_->PostRaw(path, body);
      EXPECT_EQ(answer.status, 400) << path << " " << body.substr(0, 40) << ": " << answer.body;
      EXPECT_TRUE(answer.body.starts_with("error: ")) << answer.body;
    }
  }
  // Random bytes from a fixed seed: always a 4xx, never a 5xx or a dead server.
  std::mt19937 random(1234);
  for (int round = 0; round < 200; ++round) {
    std::string body(random() % 600, '\0');
    for (char& c : body) c = static_cast<char>(random() % 4 == 0 ? "=&%+"[random() % 4] : random() % 256);
    Answer answer = client_->PostRaw(round % 2 ? "/stats/write" : "/stats/read", body);
    EXPECT_GE(answer.status, 400) << round;
    EXPECT_LT(answer.status, 500) << round;
  }
  EXPECT_EQ(client_->PostRaw("/stats/write", "a=1", "text/plain").status, 415);
  EXPECT_EQ(client_->PostRaw("/stats/unknown", "a=1").status, 404);

  // A request line that is not HTTP at all, on a raw socket.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(server_->Port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const char garbage[] = "\x16\x03\x01 GARBAGE \xff\xfe\r\n\r\n";
  ASSERT_GT(send(fd, garbage, sizeof garbage - 1, 0), 0);
  char reply[64] = {};
  recv(fd, reply, sizeof reply - 1, 0);
  close(fd);
  EXPECT_TRUE(std::string_view(reply).starts_with("HTTP/1.1 400")) << reply;

  Register(1, "101", "Ann");
  Result(1, "101", 1, 3, "1");
  EXPECT_EQ(ReadFriends(1, {"101"}).size(), 1u) << "still serving";
}

TEST_P(StatsServerTest, ConcurrentWritersAcrossTwoProcessesLoseNothing) {
  auto second = StartServer();
  ASSERT_NE(second->Port(), 0) << second->Log();
  constexpr int kWriters = 8;
  constexpr int kRunsEach = 40;
  std::vector<std::thread> writers;
  std::vector<int> failures(kWriters, 0);
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      Client client(w % 2 ? second->Port() : server_->Port());
      std::string own = std::to_string(200 + w);
      if (client.Write(PlayerInfoForm(PlayerId(w), own, "Writer " + own, "")).status != 200) ++failures[w];
      for (int run = 0; run < kRunsEach; ++run) {
        // Each writer's own best, and one result every writer fights over.
        if (client.Write(ResultForm(PlayerId(w), own, 1, run, "1")).status != 200) ++failures[w];
        if (client.Write(ResultForm(PlayerId(100), "300", 2, w * kRunsEach + run, "2")).status != 200) ++failures[w];
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failures, std::vector<int>(kWriters, 0));
  std::vector<std::string> ids;
  for (int w = 0; w < kWriters; ++w) ids.push_back(std::to_string(200 + w));
  auto friends = ReadFriends(1, ids);
  ASSERT_EQ(friends.size(), static_cast<std::size_t>(kWriters));
  for (const FriendResult& result : friends) EXPECT_EQ(result.score, kRunsEach - 1) << result.fbid;
  auto contested = ReadFriends(2, {"300"});
  ASSERT_EQ(contested.size(), 1u);
  EXPECT_EQ(contested[0].score, kWriters * kRunsEach - 1);
  EXPECT_EQ(Client(second->Port()).Read(ReadForm(1, ids)).body, client_->Read(ReadForm(1, ids)).body);
  EXPECT_EQ(second->Stop(), 0);
}

TEST_P(StatsServerTest, RefusalsAreLoggedWithoutSecretsOrValues) {
  const std::string secretValue = "SecretValue-5d1f";
  FormFields wrongHash = ResultForm(PlayerId(1), secretValue, 1, 10, "1");
  wrongHash.back().second = RequestHash(PlayerId(1), kReadSalt);
  client_->Write(wrongHash);
  client_->Write(PlayerInfoForm(PlayerId(1), secretValue, std::string(300, 'x'), secretValue));
  client_->Read({{"TablePOST", "level_1"}, {"allFriendsPOST[]", secretValue}});
  client_->PostRaw("/stats/read", std::string(200 * 1024, 'a'));
  // The library logs after it has answered: only a stopped server's log is complete.
  client_.reset();
  EXPECT_EQ(server_->Stop(), 0);
  std::string log = server_->Log();
  server_.reset();
  std::istringstream lines(log);
  int refused = 0;
  for (std::string line; std::getline(lines, line);) {
    auto entry = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(entry.is_discarded()) << line;
    if (entry["event"] == "refused") ++refused;
  }
  EXPECT_EQ(refused, 4) << log;
  for (const std::string& secret : {kWriteSalt, kReadSalt, RequestHash(PlayerId(1), kReadSalt), secretValue, PlayerId(1)}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
  }
  EXPECT_NE(log.find("\"reason\":\"request hash does not match (zedrinHashPOST)\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"status\":413"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Databases, StatsServerTest, ::testing::Values(Database::Sqlite, Database::Postgres),
                         DatabaseName);

// The command line, without a database behind it.
class StatsServerCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("pellavia-stats-cli-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string File(const std::string& name, const std::string& text) {
    std::string path = (folder_ / name).string();
    std::ofstream(path) << text;
    return path;
  }
  std::filesystem::path folder_;
};

TEST_F(StatsServerCommandLine, HelpAndClearErrors) {
  std::string output;
  EXPECT_EQ(RunStatsServer({"--help"}, output), 0);
  for (const char* word : {"--listen", "--db", "--salts", "--tls-cert", "--tls-key", "/stats/write", "/stats/read"}) {
    EXPECT_NE(output.find(word), std::string::npos) << word;
  }
  std::string salts = File("salts.json", R"({"write": "w-secret-salt", "read": "r-secret-salt"})");
  std::string badSalts = File("bad.json", R"({"write": "w-secret-salt", "read": 12})");
  std::string brokenSalts = File("broken.json", R"({"write": "w-secret-salt", "read": "r-secret-)");
  std::string db = "sqlite:" + (folder_ / "s.db").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string says;
  } cases[] = {
      {{"--db", db}, "--salts FILE is required"},
      {{"--salts", badSalts, "--db", db}, "\"read\""},
      {{"--salts", brokenSalts, "--db", db}, "not a JSON object"},
      {{"--salts", (folder_ / "none.json").string(), "--db", db}, "cannot read"},
      {{"--salts", salts, "--db", "postgresql://stats:hunter2@db.example/stats"}, "PGPASSFILE"},
      {{"--salts", salts, "--db", "postgresql://db.example/stats?password=hunter2"}, "PGPASSFILE"},
      {{"--salts", salts, "--listen", "127.0.0.1"}, "HOST:PORT"},
      {{"--salts", salts, "--tls-cert", salts}, "go together"},
      {{"--salts", salts, "--frobnicate", "1"}, "unknown option"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunStatsServer(c.arguments, output), 2) << c.says << "\n" << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
    for (const char* secret : {"w-secret-salt", "r-secret-salt", "hunter2"}) {
      EXPECT_EQ(output.find(secret), std::string::npos) << output;
    }
  }
  EXPECT_EQ(RunStatsServer({"--salts", salts, "--db", "sqlite:" + (folder_ / "no" / "such" / "dir.db").string(),
                            "--listen", "127.0.0.1:0"},
                           output),
            1);
  EXPECT_NE(output.find("cannot open the database"), std::string::npos) << output;
}

TEST_F(StatsServerCommandLine, DefaultDatabaseIsAFileInTheDataFolder) {
  std::string salts = File("salts.json", R"({"write": "w", "read": "r"})");
  setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
  StatsServerProcess server({"--salts", salts, "--listen", "127.0.0.1:0"});
  unsetenv("XDG_DATA_HOME");
  ASSERT_NE(server.Port(), 0) << server.Log();
  EXPECT_TRUE(std::filesystem::exists(folder_ / "data" / "pellavia-stats" / "stats.db"));
  EXPECT_EQ(server.Stop(), 0);
}

// A self-signed certificate for 127.0.0.1, made for this run only.
void WriteSelfSignedCertificate(const std::string& certificatePath, const std::string& keyPath) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
  X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(certificate, name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
  }
  X509_sign(certificate, key, EVP_sha256());
  FILE* file = std::fopen(certificatePath.c_str(), "w");
  PEM_write_X509(file, certificate);
  std::fclose(file);
  file = std::fopen(keyPath.c_str(), "w");
  PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(file);
  X509_free(certificate);
  EVP_PKEY_free(key);
}

TEST_F(StatsServerCommandLine, ServesHttpsWithTheGivenCertificate) {
  std::string salts = File("salts.json", nlohmann::json{{"write", kWriteSalt}, {"read", kReadSalt}}.dump());
  std::string certificate = (folder_ / "cert.pem").string();
  std::string key = (folder_ / "key.pem").string();
  WriteSelfSignedCertificate(certificate, key);
  std::string db = "sqlite:" + (folder_ / "s.db").string();
  StatsServerProcess server(
      {"--salts", salts, "--db", db, "--listen", "127.0.0.1:0", "--tls-cert", certificate, "--tls-key", key});
  ASSERT_NE(server.Port(), 0) << server.Log();
  {
    httplib::SSLClient secure("127.0.0.1", server.Port());
    secure.set_ca_cert_path(certificate.c_str());
    secure.enable_server_certificate_verification(true);
    auto answer = secure.Post("/stats/read", EncodeForm(ReadForm(1, {"101"})), "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, BuildAnswer({}));
    Client plain(server.Port());
    EXPECT_EQ(plain.Read(ReadForm(1, {"101"})).status, 0) << "no plain HTTP on the HTTPS port";
  }
  EXPECT_EQ(server.Stop(), 0);

  std::string output;
  EXPECT_EQ(RunStatsServer({"--salts", salts, "--db", db, "--listen", "127.0.0.1:0", "--tls-cert", salts, "--tls-key", key},
                           output),
            1);
  EXPECT_NE(output.find("cannot load the TLS certificate"), std::string::npos) << output;
  EXPECT_EQ(output.find("BEGIN"), std::string::npos) << "the key is never shown";
}

}  // namespace
}  // namespace stats
