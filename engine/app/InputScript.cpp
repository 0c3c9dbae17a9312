/*
 * Reads a script of input events, one JSON object per line, and plays it back frame by frame.
 * Parsing checks each line strictly and rejects the whole script at the first bad one, with the
 * file name and line number in the message. The accepted events are sorted by frame, and Apply
 * relies on that order to find a frame's events by binary search. Pointer, action, key and text
 * events go straight to Input, while button and focus events go through the two callbacks, which
 * the owner sets before playback.
 */
#include "engine/app/InputScript.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Files.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

namespace engine::app {
namespace {
using json = nlohmann::json;

// An hour of frames with a dozen events each stays under a megabyte; the limit only stops a device
// or a runaway file from filling memory.
constexpr std::size_t kMaxScriptBytes = std::size_t{64} << 20;
// The longest event (a button path or typed text) is far below this.
constexpr std::size_t kMaxLineBytes = 64 * 1024;
// An event is one flat object.
constexpr int kMaxLineDepth = 4;
// Pointer positions are pixels or world units; a million of either is far outside any screen or level.
constexpr double kMaxCoordinate = 1e6;

// Checks one parsed line and fills e from it. On an error e may be half filled, which does no harm
// because the caller then drops the whole script. e.line is left to the caller.
Status ParseLine(const json& j, ScriptEvent& e, const std::string& where) {
  auto fail = [&](const std::string& why) { return Status::Error(where + ": " + why); };
  if (!j.is_object()) return fail("expected a JSON object");
  // contains must come before the lookup, because indexing a const json object with a missing key
  // is undefined. A value written as 10.0 is a floating-point number to the parser and is refused.
  if (!j.contains("frame") || !j["frame"].is_number_integer() || j["frame"].get<long long>() < 1)
    return fail("\"frame\" must be a whole number from 1");
  e.frame = j["frame"].get<long long>();
  // Each contains counts as 0 or 1, so a line with both "text" and "key" adds up to 2 and a line
  // with neither may add up to 0; both are refused. The branches below can then test one field at
  // a time.
  int kinds = j.contains("pointer") + j.contains("action") + j.contains("button") + j.contains("focus") +
              j.contains("text") + j.contains("key");
  if (kinds != 1)
    return fail("give exactly one of \"pointer\", \"action\", \"button\", \"focus\", \"text\" or \"key\"");
  // Refuses fields that do not belong to this kind of event, so a misspelling such as "spcae" is
  // reported instead of being silently ignored.
  auto allowOnly = [&](std::initializer_list<const char*> keys) -> Status {
    for (auto it = j.begin(); it != j.end(); ++it)
      if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }))
        return fail("unknown field \"" + it.key() + "\"");
    return Status::Ok();
  };
  if (j.contains("pointer")) {
    if (Status s = allowOnly({"frame", "pointer", "x", "y", "space"}); !s) return s;
    // A value that is not a string becomes empty, matches none of the words and ends in the same
    // error as a wrong word. The "space" and "state" fields are read the same way.
    std::string p = j["pointer"].is_string() ? j["pointer"].get<std::string>() : "";
    if (p == "down") e.kind = ScriptEvent::Kind::PointerDown;
    else if (p == "move") e.kind = ScriptEvent::Kind::PointerMove;
    else if (p == "up") e.kind = ScriptEvent::Kind::PointerUp;
    else return fail("\"pointer\" must be \"down\", \"move\" or \"up\"");
    if (!j.contains("x") || !j.contains("y") || !j["x"].is_number() || !j["y"].is_number())
      return fail("a pointer event needs numbers \"x\" and \"y\"");
    double x = j["x"].get<double>(), y = j["y"].get<double>();
    // The comparison is written as not less-or-equal so that NaN fails too. It is made on the
    // doubles, before they are narrowed to float.
    if (!(std::fabs(x) <= kMaxCoordinate) || !(std::fabs(y) <= kMaxCoordinate))
      return fail("\"x\" and \"y\" must lie within +-" + std::to_string(static_cast<long>(kMaxCoordinate)));
    e.x = static_cast<float>(x);
    e.y = static_cast<float>(y);
    std::string space = j.contains("space") && j["space"].is_string() ? j["space"].get<std::string>() : "";
    // "space" may be left out, which means screen coordinates, but if it is present it must be one
    // of the two words.
    if (j.contains("space") && space != "world" && space != "screen")
      return fail("\"space\" must be \"world\" or \"screen\"");
    e.world = space == "world";
  } else if (j.contains("action")) {
    if (Status s = allowOnly({"frame", "action", "state"}); !s) return s;
    if (!j["action"].is_string()) return fail("\"action\" must be an action name");
    e.name = j["action"].get<std::string>();
    std::string state = j.contains("state") && j["state"].is_string() ? j["state"].get<std::string>() : "";
    if (state == "press") e.kind = ScriptEvent::Kind::ActionPress;
    else if (state == "release") e.kind = ScriptEvent::Kind::ActionRelease;
    else return fail("\"state\" must be \"press\" or \"release\"");
  } else if (j.contains("key")) {
    if (Status s = allowOnly({"frame", "key", "state"}); !s) return s;
    if (!j["key"].is_string() || j["key"].get<std::string>().empty()) return fail("\"key\" must be a key name");
    e.name = j["key"].get<std::string>();
    std::string state = j.contains("state") && j["state"].is_string() ? j["state"].get<std::string>() : "";
    if (state == "press") e.kind = ScriptEvent::Kind::KeyPress;
    else if (state == "release") e.kind = ScriptEvent::Kind::KeyRelease;
    else return fail("\"state\" must be \"press\" or \"release\"");
  } else if (j.contains("text")) {
    if (Status s = allowOnly({"frame", "text"}); !s) return s;
    if (!j["text"].is_string()) return fail("\"text\" must be a string");
    e.kind = ScriptEvent::Kind::Text;
    e.name = j["text"].get<std::string>();
  } else {
    // Exactly one kind is present and the other four are ruled out, so a line without "button"
    // must have "focus".
    const char* field = j.contains("button") ? "button" : "focus";
    if (Status s = allowOnly({"frame", field}); !s) return s;
    if (!j[field].is_string() || j[field].get<std::string>().empty())
      return fail(std::string("\"") + field + "\" must be an object path or name");
    e.kind = j.contains("button") ? ScriptEvent::Kind::Button : ScriptEvent::Kind::Focus;
    e.name = j[field].get<std::string>();
  }
  return Status::Ok();
}
}  // namespace

Result<InputScript> InputScript::Load(const std::string& path) {
  auto text = files::ReadFile(path, kMaxScriptBytes);
  if (!text) return text.status();
  return Parse(text.value(), path);
}

Result<InputScript> InputScript::Parse(const std::string& text, const std::string& fileName) {
  InputScript script;
  script.file_ = fileName;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Blank lines are skipped after being counted, so reported numbers match the file. The \r in
    // the set lets an empty line with a Windows line ending count as blank.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string where = fileName + ":" + std::to_string(number);
    // The length is checked before parsing, so an overlong line costs no parsing work.
    if (line.size() > kMaxLineBytes)
      return Status::Error(where + ": line longer than " + std::to_string(kMaxLineBytes) + " bytes");
    auto parsed = jsontext::Parse(line, kMaxLineDepth);
    if (!parsed) return Status::Error(where + ": " + parsed.error());
    const json& j = parsed.value();
    ScriptEvent e;
    e.line = number;
    if (Status s = ParseLine(j, e, where); !s) return s;
    script.events_.push_back(std::move(e));
  }
  // Lines may come in any frame order. The sort must be stable because order within a frame
  // matters: a "down" followed by an "up" on frame 10 has to stay that way round.
  std::stable_sort(script.events_.begin(), script.events_.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return script;
}

// Keeps no position between calls: it looks the frame up afresh each time, so frames may be
// skipped, and asking for the same frame twice feeds its events twice. A frame without events does
// nothing.
void InputScript::Apply(long long frame, Input& input) const {
  auto first = std::lower_bound(events_.begin(), events_.end(), frame,
                                [](const ScriptEvent& e, long long f) { return e.frame < f; });
  for (auto it = first; it != events_.end() && it->frame == frame; ++it) {
    const ScriptEvent& e = *it;
    Vector2 p{e.x, e.y};
    // World positions are converted when the event is played, not when it is parsed, so the
    // conversion in force on that frame applies. With no converter set, the numbers are passed on
    // unchanged.
    if (e.world && input.worldToScreen) p = input.worldToScreen(p);
    switch (e.kind) {
      case ScriptEvent::Kind::PointerDown: input.PointerDown(p); break;
      case ScriptEvent::Kind::PointerMove: input.PointerMove(p); break;
      case ScriptEvent::Kind::PointerUp: input.PointerUp(p); break;
      case ScriptEvent::Kind::ActionPress: input.PressAction(e.name); break;
      case ScriptEvent::Kind::ActionRelease: input.ReleaseAction(e.name); break;
      case ScriptEvent::Kind::KeyPress: input.PressKey(e.name); break;
      case ScriptEvent::Kind::KeyRelease: input.ReleaseKey(e.name); break;
      case ScriptEvent::Kind::Text: input.TypeText(e.name); break;
      case ScriptEvent::Kind::Button: {
        // A missing callback and a failed press are treated alike: a warning with the script's
        // file and line, after which playback goes on. Focus events below follow the same rule.
        Status s = pressButton ? pressButton(e.name) : Status::Error("no interface to press buttons on");
        if (!s) log::Warning(file_ + ":" + std::to_string(e.line) + ": button \"" + e.name + "\": " + s.message());
        break;
      }
      case ScriptEvent::Kind::Focus: {
        Status s = focusField ? focusField(e.name) : Status::Error("no interface to focus text inputs on");
        if (!s) log::Warning(file_ + ":" + std::to_string(e.line) + ": focus \"" + e.name + "\": " + s.message());
        break;
      }
    }
  }
}

}  // namespace engine::app
