#pragma once
// Fields of the headless run report. Modules and game code add named fields; each produces a JSON
// value (as text) when the report is written at exit.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine::report {

using Field = std::function<std::string()>;

void Add(const std::string& name, Field field);
void Remove(const std::string& name);
const std::vector<std::pair<std::string, Field>>& Fields();

std::string Number(double value);
std::string Integer(long long value);
std::string Bool(bool value);
std::string String(const std::string& value);

}  // namespace engine::report
