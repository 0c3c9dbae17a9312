#include "server/PostgresStore.h"

#include <condition_variable>
#include <mutex>
#include <pqxx/pqxx>
#include <vector>

#include "server/SqlSchema.h"

namespace stats {

namespace {

// Any constant shared by every process: it serialises the table creation of processes starting at
// once (CREATE ... IF NOT EXISTS alone races on the catalogue).
constexpr long kSchemaLockKey = 0x5354415453;  // "STATS"

// An empty text stands for "not known", and the index leaves out players without an fb_id. That
// column is not unique: several players may share one id, and kReadFriends then picks the best
// result among them.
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
  updated_at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS players_by_fb_id ON players (fb_id) WHERE fb_id <> '';
CREATE TABLE IF NOT EXISTS results (
  level INTEGER NOT NULL,
  velmora_id TEXT NOT NULL,
  score BIGINT NOT NULL,
  time DOUBLE PRECISION NOT NULL,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (level, velmora_id)
);
)sql";

// The same rules as the SQLite store: see SqliteStore.cpp.
constexpr const char* kSavePlayer = R"sql(
INSERT INTO players AS p (velmora_id, fb_id, name, fb_name, email, gender, reg_date, reg_time, platform, updated_at)
VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)
ON CONFLICT (velmora_id) DO UPDATE SET
  fb_id = CASE WHEN excluded.fb_id <> '' THEN excluded.fb_id ELSE p.fb_id END,
  name = CASE WHEN excluded.name <> '' THEN excluded.name ELSE p.name END,
  fb_name = CASE WHEN excluded.fb_name <> '' THEN excluded.fb_name ELSE p.fb_name END,
  email = CASE WHEN excluded.email <> '' THEN excluded.email ELSE p.email END,
  gender = CASE WHEN excluded.gender <> '' THEN excluded.gender ELSE p.gender END,
  reg_date = CASE WHEN p.reg_date = '' THEN excluded.reg_date ELSE p.reg_date END,
  reg_time = CASE WHEN p.reg_time = '' THEN excluded.reg_time ELSE p.reg_time END,
  platform = CASE WHEN p.platform = '' THEN excluded.platform ELSE p.platform END,
  updated_at = excluded.updated_at
)sql";

// The link to the social-network id and the result in one statement: one round trip, and as one
// statement they are kept or lost together without a transaction block.
constexpr const char* kSaveResult = R"sql(
WITH linked AS (
  INSERT INTO players AS p (velmora_id, fb_id, updated_at) VALUES ($2, $6, $5)
  ON CONFLICT (velmora_id) DO UPDATE SET
    fb_id = CASE WHEN excluded.fb_id <> '' THEN excluded.fb_id ELSE p.fb_id END,
    updated_at = excluded.updated_at
)
INSERT INTO results AS r (level, velmora_id, score, time, updated_at) VALUES ($1, $2, $3, $4, $5)
ON CONFLICT (level, velmora_id) DO UPDATE SET
  score = excluded.score, time = excluded.time, updated_at = excluded.updated_at
WHERE excluded.score > r.score OR (excluded.score = r.score AND excluded.time < r.time)
)sql";

// One index lookup per asked id (the outer LATERAL join) and one primary-key lookup per player
// found (the inner one; LIMIT 1 keeps the planner from turning it into a join, and the key allows
// one row anyway). With the ids only known at run time, and on tables not yet analysed, the
// planner would rather hash every result of the level once per asked id: 20 times slower at
// 10,000 players, and 3 times slower over the 1,000 players of a fresh database.
constexpr const char* kReadFriends = R"sql(
SELECT f.value, best.name, best.fb_name, best.score, best.time
FROM (SELECT DISTINCT value FROM jsonb_array_elements_text($2::jsonb)) AS f (value)
CROSS JOIN LATERAL (
  SELECT p.name, p.fb_name, r.score, r.time
  FROM players AS p
  CROSS JOIN LATERAL (
    SELECT r.score, r.time FROM results AS r WHERE r.level = $1 AND r.velmora_id = p.velmora_id LIMIT 1
  ) AS r
  WHERE p.fb_id = f.value AND p.fb_id <> ''
  ORDER BY r.score DESC, r.time ASC, p.velmora_id
  LIMIT 1
) AS best
ORDER BY best.score DESC, best.time ASC, f.value
)sql";

std::unique_ptr<pqxx::connection> Connect(const std::string& connectionString) {
  auto connection = std::make_unique<pqxx::connection>(connectionString);
  connection->set_client_encoding("UTF8");
  connection->prepare("save_player", kSavePlayer);
  connection->prepare("save_result", kSaveResult);
  connection->prepare("read_friends", kReadFriends);
  return connection;
}

class PostgresStore final : public Store {
 public:
  // A size below 1 is raised to 1: with 0, Acquire would wait forever for a slot that cannot
  // exist.
  PostgresStore(std::string connectionString, int poolSize)
      : connectionString_(std::move(connectionString)), poolSize_(poolSize > 0 ? poolSize : 1) {
    Guard([](pqxx::connection& connection) {
      pqxx::work work(connection);
      // The lock lasts until this transaction ends, by commit or rollback, so it needs no unlock;
      // it must be taken before the tables are touched.
      work.exec_params("SELECT pg_advisory_xact_lock($1)", kSchemaLockKey);
      work.exec(kSchema);
      work.commit();
    });
  }

  void SavePlayer(const PlayerInfo& p) override {
    Guard([&p](pqxx::connection& connection) {
      pqxx::nontransaction work(connection);  // one statement: it commits on its own
      work.exec_prepared("save_player", p.velmoraId, p.fbId, p.name, p.fbName, p.email, p.gender, p.regDate,
                         p.regTime, p.platform, NowUnixSeconds());
    });
  }

  void SaveResult(const LevelResult& r) override {
    Guard([&r](pqxx::connection& connection) {
      pqxx::nontransaction work(connection);
      work.exec_prepared("save_result", r.level, r.velmoraId, r.score, static_cast<double>(r.time), NowUnixSeconds(),
                         r.fbId);
    });
  }

  std::vector<FriendResult> ReadFriends(int level, const std::vector<std::string>& fbIds) override {
    std::vector<FriendResult> results;
    if (fbIds.empty()) return results;
    std::string ids = IdsAsJsonArray(fbIds);
    Guard([&](pqxx::connection& connection) {
      results.clear();
      // One statement sees one snapshot on its own: a transaction around it would add a BEGIN and
      // an end to each read, three round trips instead of one.
      pqxx::nontransaction work(connection);
      for (const auto& row : work.exec_prepared("read_friends", level, ids)) {
        results.push_back(FriendResult{row[1].as<std::string>(), row[2].as<std::string>(), row[3].as<std::int64_t>(),
                                       static_cast<float>(row[4].as<double>()), row[0].as<std::string>()});
      }
    });
    return results;
  }

 private:
  // Runs the work on a pooled connection. A connection that broke (a database restart, a network
  // cut) is replaced and the work tried once more: every statement here may run twice safely.
  template <typename Work>
  void Guard(Work&& work) {
    // At most two runs: a broken connection on attempt 0 leads to attempt 1, and a second break is
    // reported.
    for (int attempt = 0;; ++attempt) {
      std::unique_ptr<pqxx::connection> connection;
      try {
        connection = Acquire();
        work(*connection);
        Release(std::move(connection));
        return;
      } catch (const pqxx::broken_connection& error) {
        // Reached whether connecting or the work failed; either way Acquire had counted this
        // connection in open_, and the slot is given back here, once.
        Discard();
        if (attempt == 0) continue;
        throw StoreError(std::string("postgresql: connection lost: ") + error.what());
      } catch (const StoreError&) {
        // Comes from Acquire, which has already given its slot back.
        throw;
      } catch (const std::exception& error) {
        // A refused statement leaves the connection usable, and the transaction was rolled back on
        // leaving the lambda, so the connection returns to the pool.
        if (connection) Release(std::move(connection));
        throw StoreError(std::string("postgresql: ") + error.what());
      }
    }
  }

  std::unique_ptr<pqxx::connection> Acquire() {
    std::unique_lock lock(mutex_);
    // Blocks without a time limit until a connection is idle or another may be opened.
    available_.wait(lock, [this] { return !idle_.empty() || open_ < poolSize_; });
    if (!idle_.empty()) {
      std::unique_ptr<pqxx::connection> connection = std::move(idle_.back());
      idle_.pop_back();
      return connection;
    }
    // Counted before the lock is dropped, so that others cannot exceed poolSize_ while this thread
    // connects; connecting is slow and must not block the pool.
    ++open_;
    lock.unlock();
    try {
      return Connect(connectionString_);
    } catch (const pqxx::broken_connection&) {
      // No Discard here: Guard does it for this exception, and a second one would lower open_
      // twice.
      throw;
    } catch (const std::exception& error) {
      // Guard passes a StoreError on without touching open_, so the slot has to be freed here.
      Discard();
      throw StoreError(std::string("postgresql: cannot connect: ") + error.what());
    }
  }

  void Release(std::unique_ptr<pqxx::connection> connection) {
    {
      std::lock_guard lock(mutex_);
      idle_.push_back(std::move(connection));
    }
    available_.notify_one();
  }

  // Forgets one open connection (already destroyed by its owner), making room for a new one.
  void Discard() {
    {
      std::lock_guard lock(mutex_);
      --open_;
    }
    // A lower open_ can satisfy the second half of the condition in Acquire, so one waiter is
    // woken to try.
    available_.notify_one();
  }

  std::string connectionString_;
  int poolSize_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<pqxx::connection>> idle_;
  // Connections idle, borrowed or being opened, at most poolSize_; guarded by mutex_, like idle_.
  int open_ = 0;
};

}  // namespace

// Connects at once, so an unreachable database shows here as a StoreError and not at the first
// request.
std::unique_ptr<Store> OpenPostgresStore(const std::string& connectionString, int poolSize) {
  return std::make_unique<PostgresStore>(connectionString, poolSize);
}

}  // namespace stats
