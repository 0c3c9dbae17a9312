/*
 * Turns a layer name into its back-to-front position by a linear search of a table kept in one
 * shared cache. LayerIndex gets the table through LayerNames, which reads it on the first call and
 * again when the content directory differs from the one it was read for. The first of two equal
 * names wins.
 */
#include "engine/render/SortingLayers.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Files.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

namespace engine::sorting {
namespace {
const char* const kTableFile = "render/sorting_layers.json";

std::vector<std::string> BuiltInTable() {
  return {"Background", "Default", "Lines", "Player", "Accessories", "Foreground", "UI"};
}

// The result is never empty. An absent file falls back silently, an unreadable or malformed one
// logs first, and a single entry that is not a string rejects the whole list.
std::vector<std::string> ReadTable() {
  auto path = files::ContentPath(kTableFile);
  if (!path || !files::Exists(path.value())) return BuiltInTable();
  auto text = files::ReadFile(path.value());
  if (!text) {
    log::Warning(text.error());
    return BuiltInTable();
  }
  try {
    auto parsed = jsontext::Parse(text.value());
    if (!parsed) throw std::runtime_error(parsed.error());
    const nlohmann::json& doc = parsed.value();
    std::vector<std::string> names;
    for (const auto& n : doc.at("layers")) names.push_back(n.get<std::string>());
    if (names.empty()) throw std::runtime_error("no layers");
    return names;
  } catch (const std::exception& e) {
    log::Warning(std::string(kTableFile) + ": expected {\"layers\": [names...]} (" + e.what() +
                 "); using the built-in table");
    return BuiltInTable();
  }
}

struct Cache {
  std::string contentDir;
  std::optional<std::vector<std::string>> names;
};
Cache& TheCache() {
  static Cache cache;
  return cache;
}
}  // namespace

const std::vector<std::string>& LayerNames() {
  Cache& c = TheCache();
  if (!c.names || c.contentDir != files::ContentDir()) {
    c.contentDir = files::ContentDir();
    c.names = ReadTable();
  }
  // The reference points into the cache, so a later re-read replaces the names behind it.
  return *c.names;
}

int LayerIndex(std::string_view name) {
  const auto& names = LayerNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace engine::sorting
