#pragma once
// Stored preferences: integer, float and string values by key, kept in SQLite (prefs.db).
// Reads and writes go to an in-memory copy; the changed keys are written in one transaction at the
// end of every frame in which something changed, and at exit.
#include <map>
#include <set>
#include <string>
#include <variant>

#include "engine/core/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Prefs {
 public:
  Prefs() = default;
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // Opens (creating if needed) the database and holds it locked until Close, so a second copy of
  // the game on the same data folder finds it held and saves nothing. Only a database that is
  // really damaged (not a database, or failing its integrity check) is moved aside with a warning;
  // a new one then starts with the defaults and recovered() tells so. One that cannot be used for
  // another reason (held by another copy of the game, a read-only folder, a full disk) is left
  // untouched: the values it holds are read if they can be, one message says why nothing is saved,
  // readOnly() is true and the save notice tells the player.
  Status Open(const std::string& path);
  void Close();  // flushes
  bool isOpen() const { return db_ != nullptr; }
  // The stored preferences were damaged and replaced by defaults in this run: a missing key then
  // says nothing about the player being new.
  bool recovered() const { return recovered_; }
  // Nothing is written to the data folder in this run (see Open).
  bool readOnly() const { return readOnly_; }

  // One sentence for the player about saving, to be shown once a run: why this run saves nothing
  // (from Open), or that a write to the data folder failed. Empty when there is nothing to tell or
  // it has been taken.
  std::string TakeSaveNotice();
  // The notice of this run, taken or not; empty while saving works.
  const std::string& saveNotice() const { return notice_; }
  // The outcome of a write to the data folder other than these preferences (a save file): a
  // failure is logged once until a write succeeds again, and the run's first failure of any write
  // becomes the notice.
  void NoteDataWrite(const Status& result);

  // A value of another kind reads as the default, as a missing key does.
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key) const { return values_.count(key) > 0; }
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes the changed keys in one transaction; nothing to do when nothing changed. A failure keeps
  // the keys changed, so the next flush tries again; it is reported once until a flush succeeds.
  Status Flush();
  bool dirty() const { return !dirty_.empty() || clearAll_; }
  // Flush, with a failure logged once until a flush succeeds again (a full disk would otherwise
  // log every frame).
  void FlushLogged();

 private:
  using Value = std::variant<int, float, std::string>;
  enum class OpenOutcome { Ok, Damaged, Unavailable };
  // `why` is for the log; the player's sentence goes to notice_.
  OpenOutcome OpenDatabase(const std::string& path, std::string* why);
  OpenOutcome LoadAll(sqlite3* db, std::string* why);
  std::string WhyUnavailable(int code, const std::string& path, const char* sqliteMessage);
  void ReadWithoutSaving(const std::string& path);
  void CloseDatabase();
  void Set(const std::string& key, Value v);
  // The run's first failed write becomes the notice, unless Open already gave one.
  void NoteWriteFailure();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* put_ = nullptr;  // prepared once: preparing per flush cost a tenth of a headless run
  sqlite3_stmt* del_ = nullptr;
  std::string path_;
  std::map<std::string, Value> values_;
  std::set<std::string> dirty_;
  bool clearAll_ = false;
  bool recovered_ = false;
  bool readOnly_ = false;
  bool flushFailing_ = false;
  bool dataWriteFailing_ = false;
  std::string notice_;
  bool noticeTaken_ = false;
};

// The engine's stored preferences, for game code.
struct PlayerPrefs {
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();
};

}  // namespace engine
