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

namespace engine {

class Prefs {
 public:
  Prefs() = default;
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // Opens (creating if needed) the database. One that is not a readable database is moved aside
  // with a warning and a new one starts with the defaults.
  Status Open(const std::string& path);
  void Close();  // flushes
  bool isOpen() const { return db_ != nullptr; }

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

  // Writes the changed keys in one transaction; nothing to do when nothing changed.
  Status Flush();
  bool dirty() const { return !dirty_.empty() || clearAll_; }

 private:
  using Value = std::variant<int, float, std::string>;
  Status OpenDatabase(const std::string& path);
  Status LoadAll();
  void Set(const std::string& key, Value v);

  sqlite3* db_ = nullptr;
  std::string path_;
  std::map<std::string, Value> values_;
  std::set<std::string> dirty_;
  bool clearAll_ = false;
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
