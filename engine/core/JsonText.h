#pragma once
// Reading JSON text that comes from outside the program (content, the player's files, scripts):
// every failure is a message, never an exception, and nesting is bounded so no file can exhaust
// the stack of the code that walks the result.
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "engine/core/Result.h"

namespace engine::jsontext {

// The deepest content file (the hub prefab) nests 22 levels; scenes walk their objects
// recursively, so this also bounds how deep a scene's objects can nest.
inline constexpr int kMaxDepth = 256;

// The document, or "not valid JSON (...)" / "nested deeper than N levels" / "number out of range".
Result<nlohmann::json> Parse(std::string_view text, int maxDepth = kMaxDepth);

}  // namespace engine::jsontext
