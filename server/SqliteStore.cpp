#include "server/SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <tuple>
#include <vector>

#include "server/SqlSchema.h"

namespace stats {

namespace {

// Another process writing the same file (an operator's sqlite3 shell, a second server by mistake)
// holds the write lock briefly; waiting this long rides over it instead of failing the request.
constexpr int kBusyTimeoutMs = 5000;

// Runs at each start, so the statements do nothing where a table or index exists; a column added
// here does not reach a file that already has the table. SQLite uses the partial index only when a
// query implies its condition, which is why kReadFriends repeats fb_id <> ''.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players (
  velmora_id TEXT PRIMARY KEY,
  fb_id TEXT NOT NULL DEFAULT '',
  name TEXT NOT NULL DEFAULT '',
  fb_name TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  gender TEXT NOT NULL DEFAULT '',
  reg_date TEXT NOT NULL DEFAULT '',
  reg_time TEXT NOT NULL DEFAULT '',
  platform TEXT NOT NULL DEFAULT '',
  updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS players_by_fb_id ON players (fb_id) WHERE fb_id <> '';
CREATE TABLE IF NOT EXISTS results (
  level INTEGER NOT NULL,
  velmora_id TEXT NOT NULL,
  score INTEGER NOT NULL,
  time REAL NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (level, velmora_id)
);
)sql";

// Non-empty values replace, empty ones keep what is stored; registration fields keep the first.
constexpr const char* kSavePlayer = R"sql(
INSERT INTO players (velmora_id, fb_id, name, fb_name, email, gender, reg_date, reg_time, platform, updated_at)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)
ON CONFLICT (velmora_id) DO UPDATE SET
  fb_id = CASE WHEN excluded.fb_id <> '' THEN excluded.fb_id ELSE fb_id END,
  name = CASE WHEN excluded.name <> '' THEN excluded.name ELSE name END,
  fb_name = CASE WHEN excluded.fb_name <> '' THEN excluded.fb_name ELSE fb_name END,
  email = CASE WHEN excluded.email <> '' THEN excluded.email ELSE email END,
  gender = CASE WHEN excluded.gender <> '' THEN excluded.gender ELSE gender END,
  reg_date = CASE WHEN reg_date = '' THEN excluded.reg_date ELSE reg_date END,
  reg_time = CASE WHEN reg_time = '' THEN excluded.reg_time ELSE reg_time END,
  platform = CASE WHEN platform = '' THEN excluded.platform ELSE platform END,
  updated_at = excluded.updated_at
)sql";

// Makes sure a result has a player row, since kReadFriends reaches results through players. A new
// row takes the schema's empty defaults for the other columns; an existing row keeps them.
constexpr const char* kLinkPlayer = R"sql(
INSERT INTO players (velmora_id, fb_id, updated_at) VALUES (?1, ?2, ?3)
ON CONFLICT (velmora_id) DO UPDATE SET
  fb_id = CASE WHEN excluded.fb_id <> '' THEN excluded.fb_id ELSE fb_id END,
  updated_at = excluded.updated_at
)sql";

// The final WHERE keeps the better result. With 500 points in 30 s stored, 500 in 28 s or 510 in
// 90 s replaces it, while 500 in 31 s changes nothing, not even updated_at.
constexpr const char* kSaveResult = R"sql(
INSERT INTO results (level, velmora_id, score, time, updated_at) VALUES (?1, ?2, ?3, ?4, ?5)
ON CONFLICT (level, velmora_id) DO UPDATE SET
  score = excluded.score, time = excluded.time, updated_at = excluded.updated_at
WHERE excluded.score > results.score OR (excluded.score = results.score AND excluded.time < results.time)
)sql";

// Every result on the level of a player linked to an asked id, driven by the asked ids (CROSS JOIN
// fixes SQLite's join order): without statistics the planner would rather walk every result of
// the level, 100 times slower at 10,000 players. The ranking is BestPerFriend's: done here with a
// window function and two sorts, it made a read of five friends over 1,000 players take 15.5 us
// instead of the 8 us of the lookups alone.
constexpr const char* kReadFriends = R"sql(
SELECT p.fb_id, p.name, p.fb_name, r.score, r.time, p.velmora_id
FROM json_each(?2) AS f CROSS JOIN players AS p CROSS JOIN results AS r
WHERE p.fb_id = f.value AND p.fb_id <> '' AND r.level = ?1 AND r.velmora_id = p.velmora_id
)sql";

// A stored result of a player linked to an asked id.
struct Candidate {
  std::string fbId;
  std::string velmoraId;
  std::int64_t score;
  double time;  // as stored, compared before it is narrowed for the answer
  std::string name;
  std::string fbName;
};

// One entry per friend, the best of its players' results (higher score, then shorter time, then
// the smaller player identifier: one account on two devices), and the entries best first (ties by
// friend id). Texts compare byte by byte, as SQLite's default collation does. An id asked twice
// gives its rows twice, of which one is kept.
std::vector<FriendResult> BestPerFriend(std::vector<Candidate> rows) {
  std::sort(rows.begin(), rows.end(), [](const Candidate& a, const Candidate& b) {
    return std::tie(a.fbId, b.score, a.time, a.velmoraId) < std::tie(b.fbId, a.score, b.time, b.velmoraId);
  });
  rows.erase(std::unique(rows.begin(), rows.end(), [](const Candidate& a, const Candidate& b) { return a.fbId == b.fbId; }),
             rows.end());
  std::sort(rows.begin(), rows.end(), [](const Candidate& a, const Candidate& b) {
    return std::tie(b.score, a.time, a.fbId) < std::tie(a.score, b.time, b.fbId);
  });
  std::vector<FriendResult> results;
  results.reserve(rows.size());
  for (Candidate& row : rows) {
    results.push_back(FriendResult{std::move(row.name), std::move(row.fbName), row.score, static_cast<float>(row.time),
                                   std::move(row.fbId)});
  }
  return results;
}

// Owns one prepared statement and serves one thread at a time. The cycle is Bind, then Step or
// Run, then Done; parameters count from 1 and result columns from 0.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK) {
      throw StoreError(std::string("sqlite: cannot prepare a statement: ") + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary such as the JSON array in
  // ReadFriends may be gone by the time Step runs.
  Statement& Bind(int index, const std::string& text) {
    Check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  // A plain int would be ambiguous between this overload and the double one, hence the
  // std::int64_t{...} at the callers.
  Statement& Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(statement_, index, value));
    return *this;
  }
  Statement& Bind(int index, double value) {
    Check(sqlite3_bind_double(statement_, index, value));
    return *this;
  }
  // True while a row is available; the statement is reset by Done().
  bool Step() {
    int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Check(rc);
    return false;
  }
  void Run() {
    while (Step()) {
    }
    Done();
  }
  // SQLite refuses to bind to a statement that was stepped and not reset, so reuse depends on
  // this. Clearing the bindings also frees the copied texts, which an idle pooled statement would
  // otherwise hold.
  void Done() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  std::string Text(int column) const {
    // The text has to be fetched before its byte count, because fetching may convert the value and
    // change its length. NULL becomes an empty string.
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
  double Real(int column) const { return sqlite3_column_double(statement_, column); }

 private:
  void Check(int rc) {
    if (rc == SQLITE_OK) return;
    // Copied before the reset, as a later SQLite call may overwrite the message. The reset lets
    // the statement be bound again after a failure.
    std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(statement_);
    throw StoreError("sqlite: " + message);
  }

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    throw StoreError("sqlite: " + message);
  }
}

struct Connection {
  explicit Connection(const std::string& path, bool writer) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (writer ? SQLITE_OPEN_CREATE : 0);
    // A failed open usually still yields a handle that must be closed here, since the destructor
    // does not run when the constructor throws.
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
      std::string message = db ? sqlite3_errmsg(db) : "out of memory";
      sqlite3_close(db);
      throw StoreError("sqlite: cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
  }
  ~Connection() { sqlite3_close(db); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* db = nullptr;
};

// The statements are pointers filled in the constructor body because they can be prepared only
// after the schema exists. They are declared after the connection and so finalized before it
// closes; sqlite3_close refuses while statements remain.
struct Writer {
  explicit Writer(const std::string& path) : connection(path, true) {
    // WAL mode is stored in the file, so readers get it without asking. With NORMAL, a power loss
    // can drop the latest commits but does not corrupt the file.
    Exec(connection.db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    Exec(connection.db, kSchema);
    savePlayer = std::make_unique<Statement>(connection.db, kSavePlayer);
    linkPlayer = std::make_unique<Statement>(connection.db, kLinkPlayer);
    saveResult = std::make_unique<Statement>(connection.db, kSaveResult);
  }
  Connection connection;
  std::unique_ptr<Statement> savePlayer, linkPlayer, saveResult;
};

// Member order matters: the connection must open before the query is prepared and close after it
// is finalized.
struct Reader {
  explicit Reader(const std::string& path) : connection(path, false), readFriends(connection.db, kReadFriends) {}
  Connection connection;
  Statement readFriends;
};

class SqliteStore final : public Store {
 public:
  explicit SqliteStore(std::string path) : path_(std::move(path)), writer_(path_) {}

  void SavePlayer(const PlayerInfo& p) override {
    std::lock_guard lock(writeMutex_);
    writer_.savePlayer->Bind(1, p.velmoraId).Bind(2, p.fbId).Bind(3, p.name).Bind(4, p.fbName).Bind(5, p.email);
    writer_.savePlayer->Bind(6, p.gender).Bind(7, p.regDate).Bind(8, p.regTime).Bind(9, p.platform);
    writer_.savePlayer->Bind(10, NowUnixSeconds()).Run();
  }

  void SaveResult(const LevelResult& r) override {
    std::lock_guard lock(writeMutex_);
    std::int64_t now = NowUnixSeconds();
    // Takes the write lock at once, so waiting for another process happens here. It stands outside
    // the try because a failed BEGIN leaves nothing to roll back.
    Exec(writer_.connection.db, "BEGIN IMMEDIATE");
    try {
      writer_.linkPlayer->Bind(1, r.velmoraId).Bind(2, r.fbId).Bind(3, now).Run();
      writer_.saveResult->Bind(1, std::int64_t{r.level}).Bind(2, r.velmoraId).Bind(3, r.score);
      writer_.saveResult->Bind(4, static_cast<double>(r.time)).Bind(5, now).Run();
      Exec(writer_.connection.db, "COMMIT");
    } catch (...) {
      // Called directly so that a failing rollback does not replace the original error. Without it
      // the next BEGIN would fail inside the open transaction.
      sqlite3_exec(writer_.connection.db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  std::vector<FriendResult> ReadFriends(int level, const std::vector<std::string>& fbIds) override {
    std::vector<Candidate> rows;
    if (fbIds.empty()) return {};
    std::unique_ptr<Reader> reader = TakeReader();
    try {
      Statement& query = reader->readFriends;
      query.Bind(1, std::int64_t{level}).Bind(2, IdsAsJsonArray(fbIds));
      while (query.Step()) {
        rows.push_back(Candidate{query.Text(0), query.Text(5), query.Int(3), query.Real(4), query.Text(1), query.Text(2)});
      }
      query.Done();
    } catch (...) {
      GiveBack(std::move(reader));
      throw;
    }
    GiveBack(std::move(reader));
    return BestPerFriend(std::move(rows));
  }

 private:
  // The connection is opened outside the lock, so a slow open does not hold up threads that return
  // or take a reader.
  std::unique_ptr<Reader> TakeReader() {
    {
      std::lock_guard lock(readersMutex_);
      if (!readers_.empty()) {
        std::unique_ptr<Reader> reader = std::move(readers_.back());
        readers_.pop_back();
        return reader;
      }
    }
    // One reader per concurrently reading request thread; the pool never grows past the threads.
    return std::make_unique<Reader>(path_);
  }
  void GiveBack(std::unique_ptr<Reader> reader) {
    std::lock_guard lock(readersMutex_);
    readers_.push_back(std::move(reader));
  }

  // Must stay declared before writer_, which is constructed from it; later readers open the same
  // path.
  std::string path_;
  std::mutex writeMutex_;
  Writer writer_;
  std::mutex readersMutex_;
  std::vector<std::unique_ptr<Reader>> readers_;
};

}  // namespace

// The file is opened and the schema created here, so an unusable path throws StoreError at once
// and not at the first request.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path) {
  // Memory statistics take one process-wide lock on every allocation of every connection; the
  // server never reads them. Only possible before SQLite's first use, else it keeps them.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  return std::make_unique<SqliteStore>(path);
}

}  // namespace stats
