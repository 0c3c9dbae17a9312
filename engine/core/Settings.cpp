/*
 * Holds settings as a flat map from key to text. Load empties the map and merges the content file,
 * then the one in the data directory, so later values replace earlier ones key by key. The typed
 * getters convert the text on each call and use the caller's fallback when a key is absent.
 */
#include "engine/core/Settings.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Files.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
std::string FormatNumber(double v) {
  // Stream formatting drops trailing zeros, so a limit of 60 is printed as "60" and not
  // "60.000000".
  std::ostringstream s;
  s << v;
  return s.str();
}
}  // namespace

void Settings::Merge(const std::string& path) {
  if (!files::Exists(path)) return;
  auto text = files::ReadFile(path);
  if (!text) return log::Warning(text.error());
  auto doc = jsontext::Parse(text.value());
  if (!doc) return log::Warning(path + ": " + doc.error() + "; ignored, defaults apply");
  if (!doc->is_object()) return log::Warning(path + ": settings must be an object");
  // Strings are stored without their JSON quotes; other values are stored as JSON text, so true
  // becomes "true" and 0.5 becomes "0.5".
  for (auto it = doc->begin(); it != doc->end(); ++it)
    values_[it.key()] = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
}

void Settings::Load(const std::string& dataDir) {
  values_.clear();
  if (auto p = files::ContentPath("settings.json")) Merge(p.value());
  if (!dataDir.empty()) Merge(dataDir + "/settings.json");
}

std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

double Settings::GetNumber(const std::string& key, double fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  try {
    return std::stod(it->second);
  } catch (const std::exception&) {
    return fallback;
  }
}

double Settings::GetNumberIn(const std::string& key, double fallback, double min, double max) const {
  // A missing key is normal and gives the fallback without a warning or a range check.
  if (values_.find(key) == values_.end()) return fallback;
  // NaN fails both comparisons below, so text that does not parse takes the same warning path as a
  // number out of range.
  double v = GetNumber(key, std::nan(""));
  if (v >= min && v <= max) return v;
  log::Warning("setting \"" + key + "\" must be a number from " + FormatNumber(min) + " to " + FormatNumber(max) +
               " (is " + values_.at(key) + "); using " + FormatNumber(fallback));
  return fallback;
}

int Settings::GetIntIn(const std::string& key, int fallback, int min, int max) const {
  // Rounds to nearest with halves away from zero, so 2.5 gives 3. The bounds are whole numbers, so
  // rounding cannot leave the range.
  return static_cast<int>(std::lround(GetNumberIn(key, fallback, min, max)));
}

bool Settings::GetBool(const std::string& key, bool fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  return it->second == "true" || it->second == "1";
}

}  // namespace engine
