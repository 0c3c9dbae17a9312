#include "engine/core/Settings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace engine {

void Settings::Merge(const std::string& path) {
  if (!files::Exists(path)) return;
  auto text = files::ReadFile(path);
  if (!text) return log::Warning(text.error());
  try {
    auto doc = nlohmann::json::parse(text.value());
    if (!doc.is_object()) return log::Warning(path + ": settings must be an object");
    for (auto it = doc.begin(); it != doc.end(); ++it)
      values_[it.key()] = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
  } catch (const nlohmann::json::parse_error& e) {
    log::Warning(path + ": not valid JSON (" + e.what() + "); ignored");
  }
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

bool Settings::GetBool(const std::string& key, bool fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  return it->second == "true" || it->second == "1";
}

}  // namespace engine
