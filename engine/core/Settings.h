#pragma once
// Settings of the build and the installation: content/settings.json, overridden key by key by
// <dataDir>/settings.json. Endpoints, links, the platform name, time limits live here, not in code.
#include <map>
#include <string>

namespace engine {

class Settings {
 public:
  void Load(const std::string& dataDir);
  std::string GetString(const std::string& key, const std::string& fallback = "") const;
  double GetNumber(const std::string& key, double fallback = 0) const;
  // A number that must lie in [min, max]: anything else (not a number, out of range) is reported
  // with the key and the range, and reads as the fallback.
  double GetNumberIn(const std::string& key, double fallback, double min, double max) const;
  int GetIntIn(const std::string& key, int fallback, int min, int max) const;
  bool GetBool(const std::string& key, bool fallback = false) const;
  void Set(const std::string& key, const std::string& value) { values_[key] = value; }

 private:
  void Merge(const std::string& path);
  std::map<std::string, std::string> values_;  // every value kept as its JSON text form
};

}  // namespace engine
