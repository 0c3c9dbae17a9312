#include "engine/core/Prefs.h"

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
// How long a database held by another process is waited for before this run gives up saving.
constexpr int kBusyWaitMs = 1000;
// Below this much free space an I/O error at open is a full disk: SQLite then fails to create its
// 32 KiB shared-memory file and only says "disk I/O error".
constexpr unsigned long long kLowDiskBytes = 1024 * 1024;

// Runs SQL that takes no parameters.
bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Extended result codes keep the primary code in the low byte, so the mask lets one test cover the
// variants: SQLITE_CORRUPT_INDEX is 779, and 779 & 0xff is 11, SQLITE_CORRUPT.
bool IsDamage(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string FolderOf(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  return dir.empty() ? "." : dir;
}

// 200 available blocks of 4096 bytes are 819200, below the limit of 1048576. A failed statvfs
// counts as not full, so the player gets SQLite's own message instead.
bool DiskNearlyFull(const std::string& dir) {
  struct statvfs st {};
  if (::statvfs(dir.c_str(), &st) != 0) return false;
  return static_cast<unsigned long long>(st.f_bavail) * st.f_frsize < kLowDiskBytes;
}

constexpr const char* kNotSaved = "Your progress will not be saved: ";
constexpr const char* kWriteFailed = "Your progress could not be saved: the data folder can't be written (is the disk full?)";

// A file name as an SQLite URI path: only the characters the URI syntax gives a meaning are escaped.
std::string UriPath(const std::string& path) {
  std::string out = "file:";
  for (char c : path) {
    // A raw '?' would start the query part and '#' the fragment, cutting the path short, and '%'
    // would start an escape. The name a?b becomes file:a%3Fb, from 0x3F split into 3 and F.
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
      out += kHex[static_cast<unsigned char>(c) & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

// Owns one prepared statement for a scope. A failed prepare leaves stmt null, which tests false
// and which sqlite3_finalize accepts; copying is deleted so that no statement is finalized twice.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return stmt != nullptr; }
};

// The first row's first column of a query, or nullopt with the error code set.
std::optional<std::string> QueryText(sqlite3* db, const char* sql, int* code) {
  Statement q(db, sql);
  *code = SQLITE_OK;
  if (!q) {
    *code = sqlite3_extended_errcode(db);
    return std::nullopt;
  }
  int rc = sqlite3_step(q.stmt);
  // No row is a valid answer, given as an empty string: OpenDatabase reads it as a missing table.
  if (rc == SQLITE_DONE) return std::string();
  if (rc != SQLITE_ROW) {
    *code = sqlite3_extended_errcode(db);
    return std::nullopt;
  }
  const unsigned char* t = sqlite3_column_text(q.stmt, 0);
  return std::string(t ? reinterpret_cast<const char*>(t) : "");
}
}  // namespace

Prefs::~Prefs() { Close(); }

// Why a database that is not damaged cannot be used, for the log; the player's words go to notice_.
std::string Prefs::WhyUnavailable(int code, const std::string& path, const char* sqliteMessage) {
  std::string dir = FolderOf(path);
  int primary = code & 0xff;
  // The first reason stands: a read of the values that then fails too does not replace it.
  auto tell = [this](const char* reason) {
    if (notice_.empty()) notice_ = std::string(kNotSaved) + reason;
  };
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
    tell("another copy of Pellavia is running.");
    return "another copy of Pellavia seems to be running with the data folder " + dir + " (" + path + " is locked)";
  }
  if (primary == SQLITE_FULL || (primary == SQLITE_IOERR && DiskNearlyFull(dir))) {
    tell("the disk is full.");
    return "the disk holding the data folder " + dir + " is full";
  }
  tell("the data folder can't be written.");
  if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM)
    return "the data folder " + dir + " cannot be written (" + sqliteMessage + ")";
  return "cannot use " + path + " (" + sqliteMessage + ")";
}

Prefs::OpenOutcome Prefs::OpenDatabase(const std::string& path, std::string* why) {
  bool existed = files::Exists(path);
  auto fail = [&](int code) {
    if (IsDamage(code)) {
      *why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
      return OpenOutcome::Damaged;
    }
    *why = WhyUnavailable(code, path, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
    return OpenOutcome::Unavailable;
  };
  if (int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr); rc != SQLITE_OK)
    return fail(rc);
  sqlite3_extended_result_codes(db_, 1);
  if (sqlite3_db_readonly(db_, "main") == 1) return fail(SQLITE_READONLY);
  sqlite3_busy_timeout(db_, kBusyWaitMs);
  // Exclusive locking before the first access: the lock taken below is held for the whole run,
  // and the log's index lives in memory instead of a shared-memory file.
  if (!Exec(db_, "PRAGMA locking_mode=EXCLUSIVE") || !Exec(db_, "PRAGMA journal_mode=WAL") ||
      !Exec(db_, "PRAGMA synchronous=NORMAL"))
    return fail(sqlite3_extended_errcode(db_));
  int code = SQLITE_OK;
  auto table = QueryText(db_, "SELECT name FROM sqlite_master WHERE type='table' AND name='prefs'", &code);
  if (!table) return fail(code);
  if (existed && table->empty()) {
    // Every database this game wrote has the table: an existing file without it is not ours intact.
    *why = "it holds no preferences table";
    return OpenOutcome::Damaged;
  }
  auto check = QueryText(db_, "PRAGMA quick_check", &code);
  if (!check) return fail(code);
  if (*check != "ok") {
    *why = "integrity check: " + *check;
    return OpenOutcome::Damaged;
  }
  if (!Exec(db_,
            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
            "('int','float','string')), value)"))
    return fail(sqlite3_extended_errcode(db_));
  if (sqlite3_prepare_v2(db_,
                         "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) ON CONFLICT(key) DO UPDATE SET "
                         "kind=excluded.kind, value=excluded.value",
                         -1, &put_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &del_, nullptr) != SQLITE_OK)
    return fail(sqlite3_extended_errcode(db_));
  // Two copies of the game on one data folder would each overwrite the other's progress: this
  // one takes the write lock now and keeps it, so a second copy finds the database held.
  if (!Exec(db_, "BEGIN EXCLUSIVE") || !Exec(db_, "COMMIT")) return fail(sqlite3_extended_errcode(db_));
  return LoadAll(db_, why);
}

// Replaces values_ with the rows of the table. ReadWithoutSaving calls it too, with its own
// connection while db_ is null, so it must work through the db parameter alone.
Prefs::OpenOutcome Prefs::LoadAll(sqlite3* db, std::string* why) {
  values_.clear();
  Statement q(db, "SELECT key, kind, value FROM prefs");
  int rc = q ? SQLITE_OK : sqlite3_extended_errcode(db);
  int skipped = 0;
  while (q && (rc = sqlite3_step(q.stmt)) == SQLITE_ROW) {
    const unsigned char* keyText = sqlite3_column_text(q.stmt, 0);
    const unsigned char* kindText = sqlite3_column_text(q.stmt, 1);
    std::string kind = kindText ? reinterpret_cast<const char*>(kindText) : "";
    if (!keyText || (kind != "int" && kind != "float" && kind != "string")) {
      ++skipped;
      continue;
    }
    std::string key = reinterpret_cast<const char*>(keyText);
    if (kind == "int") values_[key] = sqlite3_column_int(q.stmt, 2);
    else if (kind == "float") values_[key] = static_cast<float>(sqlite3_column_double(q.stmt, 2));
    else {
      const unsigned char* t = sqlite3_column_text(q.stmt, 2);
      values_[key] = std::string(t ? reinterpret_cast<const char*>(t) : "");
    }
  }
  if (skipped > 0)
    log::Warning(path_ + ": skipped " + std::to_string(skipped) + " preference row(s) without a key or a known kind");
  // Anything but SQLITE_DONE means the rows ended early or the prepare failed; the partial set is
  // dropped so that unread keys do not pass for unset ones.
  if (rc != SQLITE_DONE) {
    values_.clear();
    int code = q ? sqlite3_extended_errcode(db) : rc;
    if (IsDamage(code)) {
      *why = sqlite3_errmsg(db);
      return OpenOutcome::Damaged;
    }
    *why = WhyUnavailable(code, path_, sqlite3_errmsg(db));
    return OpenOutcome::Unavailable;
  }
  return OpenOutcome::Ok;
}

// Uses a connection of its own and leaves db_ null. If the read fails, values_ stays empty and the
// defaults apply.
void Prefs::ReadWithoutSaving(const std::string& path) {
  // immutable: neither locks nor the shared-memory file, so this works in a folder that cannot be
  // written and next to a copy that holds the database exclusively.
  sqlite3* db = nullptr;
  std::string uri = UriPath(path) + "?immutable=1";
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
    std::string why;
    if (LoadAll(db, &why) != OpenOutcome::Ok) log::Warning("the stored preferences cannot be read either: " + why);
  }
  sqlite3_close(db);
}

// Statements go first, because sqlite3_close refuses a connection that still has unfinalized ones.
// Null members are accepted, so this also serves an open that stopped midway.
void Prefs::CloseDatabase() {
  sqlite3_finalize(put_);
  sqlite3_finalize(del_);
  put_ = del_ = nullptr;
  sqlite3_close(db_);
  db_ = nullptr;
}

Status Prefs::Open(const std::string& path) {
  Close();
  path_ = path;
  recovered_ = readOnly_ = flushFailing_ = dataWriteFailing_ = noticeTaken_ = false;
  notice_.clear();
  values_.clear();
  dirty_.clear();
  clearAll_ = false;
  std::string why;
  OpenOutcome outcome = OpenDatabase(path, &why);
  if (outcome == OpenOutcome::Ok) return Status::Ok();
  CloseDatabase();
  bool movedAside = false;
  if (outcome == OpenOutcome::Damaged) {
    recovered_ = true;
    log::Warning(path + " is damaged (" + why + ")");
    auto moved = files::MoveAside(path);
    if (moved) {
      movedAside = true;
      // The log holds changes not yet in the main file: it goes with it. The index is rebuilt.
      std::error_code ignored;
      if (files::Exists(path + "-wal")) std::filesystem::rename(path + "-wal", moved.value() + "-wal", ignored);
      std::filesystem::remove(path + "-shm", ignored);
      log::Warning("moved the damaged preferences to " + moved.value() + "; defaults apply");
      outcome = OpenDatabase(path, &why);
      if (outcome == OpenOutcome::Ok) return Status::Ok();
      CloseDatabase();
    } else {
      why = moved.error();
    }
  }
  log::Error(why + ": this run saves nothing and leaves the data folder as it is");
  if (notice_.empty()) notice_ = std::string(kNotSaved) + "the data folder can't be written.";
  if (!movedAside && outcome == OpenOutcome::Unavailable) ReadWithoutSaving(path);
  readOnly_ = true;
  return Status::Error(why);
}

void Prefs::Close() {
  if (!db_) return;
  FlushLogged();
  CloseDatabase();
}

// The kind is tested before std::get, which would throw on another alternative. Nothing is
// converted: a key set to 3 with SetInt gives GetFloat's default, not 3.0f.
int Prefs::GetInt(const std::string& key, int d) const {
  auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : d;
}
float Prefs::GetFloat(const std::string& key, float d) const {
  auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second) : d;
}
std::string Prefs::GetString(const std::string& key, const std::string& d) const {
  auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second) : d;
}

// Setting an equal value marks nothing, so repeating it each frame causes no writes. The variant
// comparison includes the kind: int 1 and float 1.0f differ, so a change of kind is saved.
void Prefs::Set(const std::string& key, Value v) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == v) return;
  values_[key] = std::move(v);
  dirty_.insert(key);
}
void Prefs::SetInt(const std::string& key, int value) { Set(key, value); }
void Prefs::SetFloat(const std::string& key, float value) { Set(key, value); }
void Prefs::SetString(const std::string& key, const std::string& value) { Set(key, value); }

// A key that is in dirty_ but absent from values_ is how Flush recognises a row to delete.
void Prefs::DeleteKey(const std::string& key) {
  if (values_.erase(key)) dirty_.insert(key);
}
// Earlier changes are dropped because the table wipe covers them. Keys set afterwards enter dirty_
// again: a=1, DeleteAll, b=2 makes Flush empty the table and then write b alone.
void Prefs::DeleteAll() {
  values_.clear();
  dirty_.clear();
  clearAll_ = true;
}

Status Prefs::Flush() {
  if (readOnly_) {
    // Open said once why nothing is saved; the values stay in memory for this run.
    dirty_.clear();
    clearAll_ = false;
    return Status::Ok();
  }
  if (!dirty() || !db_) return Status::Ok();
  if (!Exec(db_, "BEGIN")) return Status::Error(std::string("preferences not saved: ") + sqlite3_errmsg(db_));
  bool ok = true;
  // Runs before the loop, or it would erase the rows just written.
  if (clearAll_) ok = Exec(db_, "DELETE FROM prefs");
  for (const std::string& key : dirty_) {
    if (!ok) break;
    auto it = values_.find(key);
    sqlite3_stmt* st = it == values_.end() ? del_ : put_;
    // A stepped statement has to be reset before it can be bound again; clearing drops the values
    // of the previous key.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (it != values_.end()) {
      const Value& v = it->second;
      if (auto* i = std::get_if<int>(&v)) {
        sqlite3_bind_text(st, 2, "int", -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 3, *i);
      } else if (auto* f = std::get_if<float>(&v)) {
        sqlite3_bind_text(st, 2, "float", -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 3, *f);
      } else {
        sqlite3_bind_text(st, 2, "string", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, std::get<std::string>(v).c_str(), -1, SQLITE_TRANSIENT);
      }
    }
    ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
  }
  if (!ok || !Exec(db_, "COMMIT")) {
    // Taken before ROLLBACK, which would overwrite the connection's message.
    std::string why = sqlite3_errmsg(db_);
    Exec(db_, "ROLLBACK");
    return Status::Error("preferences not saved: " + why);  // kept dirty: the next flush tries again
  }
  dirty_.clear();
  clearAll_ = false;
  return Status::Ok();
}

void Prefs::FlushLogged() {
  Status s = Flush();
  if (!s && !flushFailing_) {
    log::Warning(s.message() + " (retried every frame; reported once)");
    NoteWriteFailure();
  }
  if (s && flushFailing_) log::Info("preferences saved again");
  flushFailing_ = !s;
}

void Prefs::NoteDataWrite(const Status& result) {
  if (!result && !dataWriteFailing_) {
    log::Warning(result.message() + " (reported once until a save succeeds)");
    NoteWriteFailure();
  }
  if (result && dataWriteFailing_) log::Info("save files written again");
  dataWriteFailing_ = !result;
}

void Prefs::NoteWriteFailure() {
  if (notice_.empty()) notice_ = kWriteFailed;
}

std::string Prefs::TakeSaveNotice() {
  if (noticeTaken_) return {};
  noticeTaken_ = !notice_.empty();
  return notice_;
}

int PlayerPrefs::GetInt(const std::string& k, int d) { return Engine::Get().prefs().GetInt(k, d); }
float PlayerPrefs::GetFloat(const std::string& k, float d) { return Engine::Get().prefs().GetFloat(k, d); }
std::string PlayerPrefs::GetString(const std::string& k, const std::string& d) { return Engine::Get().prefs().GetString(k, d); }
void PlayerPrefs::SetInt(const std::string& k, int v) { Engine::Get().prefs().SetInt(k, v); }
void PlayerPrefs::SetFloat(const std::string& k, float v) { Engine::Get().prefs().SetFloat(k, v); }
void PlayerPrefs::SetString(const std::string& k, const std::string& v) { Engine::Get().prefs().SetString(k, v); }
bool PlayerPrefs::HasKey(const std::string& k) { return Engine::Get().prefs().HasKey(k); }
void PlayerPrefs::DeleteKey(const std::string& k) { Engine::Get().prefs().DeleteKey(k); }
void PlayerPrefs::DeleteAll() { Engine::Get().prefs().DeleteAll(); }
void PlayerPrefs::Save() { Engine::Get().prefs().FlushLogged(); }

}  // namespace engine
