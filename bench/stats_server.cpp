// The statistics server under keep-alive load on 127.0.0.1: 16 concurrent clients against a real
// pellavia-stats process over SQLite and over PostgreSQL, and cpp-httplib's own hello-world handler
// in this process as the reference, all in one run. Then 10,000 players with 30 levels each and
// reads for 500 friends.
//
//   bash tests/server/with-postgres.sh build/release/bench/bench_stats_server
//
// Without the cluster of with-postgres.sh the PostgreSQL cases are skipped.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <sstream>
#include <thread>

#include "protocol/Fields.h"
#include "protocol/FormCodec.h"
#include "protocol/RequestHash.h"
#include "tests/server/StatsServerProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using stats::FormFields;

// The number of threads in Load and also the divisor in Fill. The server's --db-pool of 16 is
// written out separately and does not follow a change here.
constexpr int kClients = 16;
constexpr auto kLoadDuration = std::chrono::seconds(3);
constexpr int kPlayers = 10000;
constexpr int kLevels = 30;
constexpr int kBigReadFriends = 500;
constexpr int kBigReads = 400;
// Requests are hashed with these same strings that ServerUnderTest writes to the server's salts
// file, so both sides agree.
const std::string kWriteSalt = "BenchWriteSaltOf26AsciiChr";
// The two escaped bytes form one UTF-8 character, which the JSON dump needs to be valid. The
// second escape ends at the n because n is no hexadecimal digit; a letter from a to f there would
// be read as part of it.
const std::string kReadSalt = "BenchReadSaltOf33CharactersWith\xC3\xB8n";

// Pads n to 12 digits, which makes 36 characters and a terminator, within the buffer of 40. The
// same n gives the same id, so reads can name players that a fill has stored.
std::string PlayerId(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return text;
}
std::string FbId(int n) { return std::to_string(100000000000000 + n); }

// The time runs from 2.00 to 19.99 and is cut to five characters: player 100 on level 1 gives 701
// % 1800 / 100.0 + 2 = 9.01, sent as "9.010". The hash covers the player's id with the write salt.
std::string ResultBody(int player, int level, int score) {
  return stats::EncodeForm({{"highScorePOST", std::to_string(score)},
                            {"bestTimePOST", std::to_string(2 + (player * 7 + level) % 1800 / 100.0).substr(0, 5)},
                            {"playerIdPOST", FbId(player)},
                            {"PlayerVelmoraIdPOST", PlayerId(player)},
                            {"TablePOST", stats::LevelTable(level)},
                            {"updatePlayerInfoPOST", "false"},
                            {"zedrinHashPOST", stats::RequestHash(PlayerId(player), kWriteSalt)}});
}

// Goes to the same path as a result; the playersInfo table and the "true" update flag mark it as a
// profile instead.
std::string PlayerBody(int player) {
  return stats::EncodeForm({{"playerIdPOST", FbId(player)},
                            {"playerNamePOST", "Player " + std::to_string(player)},
                            {"playerFbNamePOST", "Fb Player " + std::to_string(player)},
                            {"playerEmailPOST", "p" + std::to_string(player) + "@example.org"},
                            {"playerGenderPOST", player % 2 ? "male" : "female"},
                            {"playerRegDatePOST", "12/24/2026"},
                            {"playerRegTimePOST", " 18:00:00"},
                            {"playerPlatformPOST", "Android"},
                            {"PlayerVelmoraIdPOST", PlayerId(player)},
                            {"TablePOST", "playersInfo"},
                            {"updatePlayerInfoPOST", "true"},
                            {"zedrinHashPOST", stats::RequestHash(PlayerId(player), kWriteSalt)}});
}

// Friend numbers wrap at kPlayers, and the key is repeated once per friend. With 500 friends and a
// stride of 19 they span 499 * 19 = 9481 numbers, less than 10,000, so none comes twice. The
// reader is player 10001, whom Fill does not create.
std::string ReadBody(int level, int firstFriend, int friends, int stride) {
  FormFields form = {{"TablePOST", stats::LevelTable(level)}};
  for (int i = 0; i < friends; ++i) form.emplace_back("allFriendsPOST[]", FbId((firstFriend + i * stride) % kPlayers));
  form.emplace_back("playerIdPOST", FbId(kPlayers + 1));
  form.emplace_back("PlayerVelmoraIdPOST", PlayerId(kPlayers + 1));
  form.emplace_back("zedrinHashPOST", stats::RequestHash(PlayerId(kPlayers + 1), kReadSalt));
  return stats::EncodeForm(form);
}

struct Latencies {
  std::vector<double> millis;
  int failures = 0;
  // Wall time of the whole run, not the sum of millis: with 16 clients at once, that sum is far
  // larger.
  double seconds = 0;

  // Sorts millis in place, so the order of the requests is lost. The empty case returns early
  // because size() - 1 would wrap around. With 1,000 samples, p = 0.99 picks index 990.
  double Percentile(double p) {
    if (millis.empty()) return 0;
    std::sort(millis.begin(), millis.end());
    return millis[std::min(millis.size() - 1, static_cast<std::size_t>(p * static_cast<double>(millis.size())))];
  }
};

httplib::Client MakeClient(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  // Sends small packets at once; otherwise TCP may hold them back to gather more data, and that
  // wait would count as latency.
  client.set_tcp_nodelay(true);
  client.set_read_timeout(30, 0);
  return client;
}

// Each client sends the bodies made for it, back to back on one kept-alive connection, until the
// time is up (duration > 0) or until it has sent `count` requests.
Latencies Load(int port, const std::string& path, const std::function<std::string(int client, int n)>& body,
               Clock::duration duration, int count = 0) {
  // Sized before the threads start, and each thread writes only to its own slot, so no lock is
  // needed. Growing it while they run would move the slots.
  std::vector<Latencies> perClient(kClients);
  std::vector<std::thread> threads;
  auto start = Clock::now();
  auto deadline = start + duration;
  for (int c = 0; c < kClients; ++c) {
    // The client number is copied because the loop goes on changing c. The rest is captured by
    // reference, which holds because the threads are joined before this function returns.
    threads.emplace_back([&, c] {
      httplib::Client client = MakeClient(port);
      // A nonzero count takes precedence and the deadline is then ignored. The deadline is checked
      // only between requests, so one already sent is still waited for and the run can last a
      // little longer than asked.
      for (int n = 0; count ? n < count : Clock::now() < deadline; ++n) {
        // Built before the clock starts, so encoding and hashing stay out of the latency, though
        // they still lower the requests per second.
        std::string text = body(c, n);
        auto sent = Clock::now();
        auto answer = client.Post(path.c_str(), text, "application/x-www-form-urlencoded");
        perClient[c].millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        // An empty answer means that no response came at all, so the message shows the library's
        // error instead of a status.
        if (!answer || answer->status != 200) {
          ++perClient[c].failures;
          std::fprintf(stderr, "request %d of client %d failed: %s\n", n, c,
                       answer ? std::to_string(answer->status).c_str() : httplib::to_string(answer.error()).c_str());
        }
      }
    });
  }
  // The slots may be read only once every thread has ended.
  for (std::thread& thread : threads) thread.join();
  Latencies all;
  all.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (Latencies& one : perClient) {
    all.millis.insert(all.millis.end(), one.millis.begin(), one.millis.end());
    all.failures += one.failures;
  }
  return all;
}

// SetIterationTime needs a benchmark registered with UseManualTime. The counters are overwritten
// on each call, which suits the single iteration used here. The latencies are not const because
// Percentile sorts them.
void Report(benchmark::State& state, Latencies& latencies) {
  state.SetIterationTime(latencies.seconds);
  state.counters["req_per_s"] = static_cast<double>(latencies.millis.size()) / latencies.seconds;
  state.counters["p50_ms"] = latencies.Percentile(0.50);
  state.counters["p99_ms"] = latencies.Percentile(0.99);
  state.counters["failures"] = latencies.failures;
}

// One server process over a fresh database, for the length of one benchmark.
class ServerUnderTest {
 public:
  // The folder's name depends on the process id alone, so only one instance may exist at a time.
  // Anything left in it is cleared first.
  explicit ServerUnderTest(bool postgres) {
    folder_ = std::filesystem::temp_directory_path() / ("pellavia-bench-stats-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::string salts = (folder_ / "salts.json").string();
    // The temporary stream closes at the end of this statement, so the salts are on file before
    // the server starts.
    std::ofstream(salts) << nlohmann::json{{"write", kWriteSalt}, {"read", kReadSalt}}.dump();
    std::string url = "sqlite:" + (folder_ / "stats.db").string();
    if (postgres) {
      // The variable must be set, as building a string from null is not allowed; callers make sure
      // of it with SkipWithoutPostgres.
      url = std::getenv("PELLAVIA_TEST_POSTGRES_URL");
      pqxx::connection connection(url);
      pqxx::work work(connection);
      // The SQLite database goes away with its folder, while these tables would stay in the
      // cluster and carry rows from one benchmark into the next.
      work.exec("DROP TABLE IF EXISTS players, results");
      work.commit();
    }
    // Port 0 lets the system pick a free one, which Port() then returns.
    process_ = std::make_unique<stats::testing::StatsServerProcess>(std::vector<std::string>{
        "--listen", "127.0.0.1:0", "--db", url, "--salts", salts, "--db-pool", "16"});
  }
  ~ServerUnderTest() {
    // Stopped first, so that the log is complete when it is read. The folder goes last, since it
    // holds the server's database.
    process_->Stop();
    std::istringstream log(process_->Log());
    for (std::string line; std::getline(log, line);) {
      if (line.find("\"level\":\"error\"") != std::string::npos) std::fprintf(stderr, "server: %s\n", line.c_str());
    }
    process_.reset();
    std::filesystem::remove_all(folder_);
  }
  int Port() const { return process_->Port(); }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<stats::testing::StatsServerProcess> process_;
};

// On true the caller must return before it creates a ServerUnderTest.
bool SkipWithoutPostgres(benchmark::State& state, bool postgres) {
  if (postgres && !std::getenv("PELLAVIA_TEST_POSTGRES_URL")) {
    state.SkipWithError("no PostgreSQL: run through tests/server/with-postgres.sh");
    return true;
  }
  return false;
}

// Fills players 0 .. players-1 with a profile and a result on each of `levels` levels, 16 clients.
Latencies Fill(int port, int players, int levels) {
  // Rounds up, so slightly more players than asked may be stored: 1,000 players give 63 per
  // client, 1,008 in all, while 10,000 divide evenly into 625 each.
  int perClient = (players + kClients - 1) / kClients;
  return Load(
      port, "/stats/write",
      [=](int c, int n) {
        // Each player takes levels + 1 requests in a row from one client, the profile first. With
        // 625 players per client and 30 levels, client 2 at n = 35 works on player 2 * 625 + 1 =
        // 1251, step 35 % 31 = 4, which is level 4.
        int player = c * perClient + n / (levels + 1);
        int step = n % (levels + 1);
        return step == 0 ? PlayerBody(player) : ResultBody(player, step, (player * 31 + step * 17) % 100);
      },
      {}, perClient * (levels + 1));
}

// The reference: the library's hello-world handler, with the same socket settings as the server.
void BM_HelloWorldHandler(benchmark::State& state) {
  httplib::Server server;
  // A kept-alive connection occupies a pool thread, so the pool must be larger than kClients or
  // some clients would wait for a free one. The server takes ownership of the pool.
  server.new_task_queue = [] { return new httplib::ThreadPool(32); };
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(10000);
  server.Post("/stats/read", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("Hello World!", "text/plain");
  });
  // Bound before the serving thread starts, so the port is known when the clients are created.
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  std::string body = ReadBody(1, 0, 5, 1);
  for (auto _ : state) {
    Latencies latencies = Load(port, "/stats/read", [&](int, int) { return body; }, kLoadDuration);
    Report(state, latencies);
  }
  // Makes listen_after_bind return; joining before this would wait forever.
  server.stop();
  serving.join();
}
BENCHMARK(BM_HelloWorldHandler)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Reads of five friends' results on one level, the common case, over 1,000 stored players.
void BM_ReadFiveFriends(benchmark::State& state) {
  bool postgres = state.range(0) == 1;
  if (SkipWithoutPostgres(state, postgres)) return;
  ServerUnderTest server(postgres);
  Fill(server.Port(), 1000, 1);
  for (auto _ : state) {
    // Client 1 at n = 2 starts at (7919 + 10) % 1000 = 929 and asks for players 929 to 933. A
    // start of 999 reaches 1003, still stored because Fill rounds up to 1,008.
    Latencies latencies = Load(
        server.Port(), "/stats/read", [](int c, int n) { return ReadBody(1, (c * 7919 + n * 5) % 1000, 5, 1); },
        kLoadDuration);
    Report(state, latencies);
  }
}
BENCHMARK(BM_ReadFiveFriends)->ArgName("postgres")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Level results of many players, each a new best.
void BM_WriteResults(benchmark::State& state) {
  bool postgres = state.range(0) == 1;
  if (SkipWithoutPostgres(state, postgres)) return;
  ServerUnderTest server(postgres);
  // Each client keeps to its own 1,000 players and uses n as the score. Client 3 reaches player
  // 3002 at n = 2 and again at n = 1002, so the score rises by 1,000 each time round.
  for (auto _ : state) {
    Latencies latencies = Load(
        server.Port(), "/stats/write", [](int c, int n) { return ResultBody(c * 1000 + n % 1000, 1, n); }, kLoadDuration);
    Report(state, latencies);
  }
}
BENCHMARK(BM_WriteResults)->ArgName("postgres")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// 10,000 players with 30 levels each (the fill's write rate is reported as fill_req_per_s), then
// reads of 500 friends' results one after another: p50 and p99 of those reads.
void BM_ReadFiveHundredFriendsOfTenThousandPlayers(benchmark::State& state) {
  bool postgres = state.range(0) == 1;
  if (SkipWithoutPostgres(state, postgres)) return;
  ServerUnderTest server(postgres);
  Latencies fill = Fill(server.Port(), kPlayers, kLevels);
  state.counters["fill_req_per_s"] = static_cast<double>(fill.millis.size()) / fill.seconds;
  state.counters["fill_failures"] = fill.failures;
  // A single connection reading in turn, so these latencies contain no waiting behind other
  // clients.
  httplib::Client client = MakeClient(server.Port());
  for (auto _ : state) {
    Latencies reads;
    auto start = Clock::now();
    for (int n = 0; n < kBigReads; ++n) {
      std::string body = ReadBody(1 + n % kLevels, n * 13, kBigReadFriends, 19);
      auto sent = Clock::now();
      auto answer = client.Post("/stats/read", body, "application/x-www-form-urlencoded");
      reads.millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      // A 200 with a short body also counts as a failure: 500 friends at 60 bytes each make at
      // least 30,000 bytes. The 500 is written out, so it has to change along with
      // kBigReadFriends.
      if (!answer || answer->status != 200 || answer->body.size() < 500 * 60) ++reads.failures;
    }
    reads.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Report(state, reads);
  }
}
// Argument 0 runs over SQLite and 1 over PostgreSQL. Manual time reports only the reads, leaving
// out the fill before them.
BENCHMARK(BM_ReadFiveHundredFriendsOfTenThousandPlayers)
    ->ArgName("postgres")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
