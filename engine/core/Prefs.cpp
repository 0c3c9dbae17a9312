#include "engine/core/Prefs.h"

#include <sqlite3.h>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
// Runs SQL that takes no parameters.
bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  explicit operator bool() const { return stmt != nullptr; }
};
}  // namespace

Prefs::~Prefs() { Close(); }

Status Prefs::OpenDatabase(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
    return Status::Error("cannot open " + path);
  }
  sqlite3_busy_timeout(db_, 2000);
  if (!Exec(db_, "PRAGMA journal_mode=WAL") || !Exec(db_, "PRAGMA synchronous=NORMAL") ||
      !Exec(db_,
            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
            "('int','float','string')), value)")) {
    std::string why = sqlite3_errmsg(db_);
    sqlite3_close(db_);
    db_ = nullptr;
    return Status::Error(path + " is not a readable preferences database (" + why + ")");
  }
  return LoadAll();
}

Status Prefs::LoadAll() {
  values_.clear();
  Statement q(db_, "SELECT key, kind, value FROM prefs");
  if (!q) return Status::Error(path_ + " is not a readable preferences database (" + sqlite3_errmsg(db_) + ")");
  int rc;
  while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW) {
    std::string key = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 0));
    std::string kind = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 1));
    if (kind == "int") values_[key] = sqlite3_column_int(q.stmt, 2);
    else if (kind == "float") values_[key] = static_cast<float>(sqlite3_column_double(q.stmt, 2));
    else {
      const unsigned char* t = sqlite3_column_text(q.stmt, 2);
      values_[key] = std::string(t ? reinterpret_cast<const char*>(t) : "");
    }
  }
  if (rc != SQLITE_DONE) {
    values_.clear();
    return Status::Error(path_ + " is not a readable preferences database (" + sqlite3_errmsg(db_) + ")");
  }
  return Status::Ok();
}

Status Prefs::Open(const std::string& path) {
  Close();
  path_ = path;
  Status s = OpenDatabase(path);
  if (s) return s;
  log::Warning(s.message());
  if (db_) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
  auto moved = files::MoveAside(path);
  if (!moved) return moved.status();
  log::Warning("moved the damaged preferences to " + moved.value() + "; defaults apply");
  for (const char* suffix : {"-wal", "-shm"})
    if (files::Exists(path + suffix)) std::remove((path + suffix).c_str());
  return OpenDatabase(path);
}

void Prefs::Close() {
  if (!db_) return;
  if (Status s = Flush(); !s) log::Warning(s.message());
  sqlite3_close(db_);
  db_ = nullptr;
}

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

void Prefs::Set(const std::string& key, Value v) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == v) return;
  values_[key] = std::move(v);
  dirty_.insert(key);
}
void Prefs::SetInt(const std::string& key, int value) { Set(key, value); }
void Prefs::SetFloat(const std::string& key, float value) { Set(key, value); }
void Prefs::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void Prefs::DeleteKey(const std::string& key) {
  if (values_.erase(key)) dirty_.insert(key);
}
void Prefs::DeleteAll() {
  values_.clear();
  dirty_.clear();
  clearAll_ = true;
}

Status Prefs::Flush() {
  if (!dirty() || !db_) return Status::Ok();
  if (!Exec(db_, "BEGIN")) return Status::Error(std::string("preferences not saved: ") + sqlite3_errmsg(db_));
  bool ok = true;
  if (clearAll_) ok = Exec(db_, "DELETE FROM prefs");
  Statement put(db_, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) ON CONFLICT(key) DO UPDATE SET kind=excluded.kind, value=excluded.value");
  Statement del(db_, "DELETE FROM prefs WHERE key = ?1");
  ok = ok && put && del;
  for (const std::string& key : dirty_) {
    if (!ok) break;
    auto it = values_.find(key);
    sqlite3_stmt* st = it == values_.end() ? del.stmt : put.stmt;
    sqlite3_reset(st);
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
  }
  if (!ok || !Exec(db_, "COMMIT")) {
    std::string why = sqlite3_errmsg(db_);
    Exec(db_, "ROLLBACK");
    return Status::Error("preferences not saved: " + why);  // kept dirty: the next frame tries again
  }
  dirty_.clear();
  clearAll_ = false;
  return Status::Ok();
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
void PlayerPrefs::Save() {
  if (Status s = Engine::Get().prefs().Flush(); !s) log::Warning(s.message());
}

}  // namespace engine
