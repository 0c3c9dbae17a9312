#include "engine/core/JsonText.h"

#include <nlohmann/json.hpp>
#include <string>

namespace engine::jsontext {
namespace {
// The deepest nesting of arrays and objects, counted before parsing (the parser itself keeps no
// depth limit) and stopping as soon as the limit is passed.
int NestingBeyond(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return 0;
}
}  // namespace

Result<nlohmann::json> Parse(std::string_view text, int maxDepth) {
  if (NestingBeyond(text, maxDepth) > 0)
    return Status::Error("not valid JSON (nested deeper than " + std::to_string(maxDepth) + " levels)");
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::out_of_range& e) {
    return Status::Error(std::string("not valid JSON (a number out of range: ") + e.what() + ")");
  } catch (const nlohmann::json::exception& e) {
    return Status::Error(std::string("not valid JSON (") + e.what() + ")");
  }
}

}  // namespace engine::jsontext
