/*
 * Keeps the report's fields in one list that other code reaches through Add, Remove and Fields;
 * adding a name again replaces its function in place, so the order is that of first adding.
 */
#include "engine/core/Report.h"

#include <nlohmann/json.hpp>

namespace engine::report {
namespace {
std::vector<std::pair<std::string, Field>>& Storage() {
  static std::vector<std::pair<std::string, Field>> fields;
  return fields;
}
}  // namespace

void Add(const std::string& name, Field field) {
  for (auto& [n, f] : Storage())
    if (n == name) {
      f = std::move(field);
      return;
    }
  Storage().emplace_back(name, std::move(field));
}

void Remove(const std::string& name) {
  std::erase_if(Storage(), [&](auto& p) { return p.first == name; });
}

const std::vector<std::pair<std::string, Field>>& Fields() { return Storage(); }

// NaN and infinity have no JSON form and come out as null.
std::string Number(double value) { return nlohmann::json(value).dump(); }
std::string Integer(long long value) { return std::to_string(value); }
std::string Bool(bool value) { return value ? "true" : "false"; }
std::string String(const std::string& value) { return nlohmann::json(value).dump(); }

}  // namespace engine::report
