/*
 * Turns fed pointer, key and action events into state that game code polls once per frame.
 * BeginFrame must run before the frame's events, because down and up describe one frame while held
 * lasts until a release. Keys reach actions through bindings_: PressKey looks up the bound names
 * with ActionsForKey and hands each to PressAction. LoadBindings fills that table from the content
 * defaults and then the player's file.
 */
#include "engine/core/Input.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

namespace engine {

// Held flags and the pointer position survive. A press and release fed within one frame leave down
// and up both true and held false.
void Input::BeginFrame() {
  down_ = up_ = false;
  typed_.clear();
  scroll_ = {};
  for (auto& [name, s] : actions_) s.down = s.up = false;
}

void Input::PointerDown(Vector2 screen) {
  position_ = screen;
  if (!held_) down_ = true;
  held_ = true;
}
void Input::PointerMove(Vector2 screen) { position_ = screen; }
void Input::PointerUp(Vector2 screen) {
  position_ = screen;
  if (held_) up_ = true;
  held_ = false;
}

// Only the change from not held to held sets down, so a repeated key event does not count as a new
// press.
void Input::PressAction(const std::string& action) {
  ActionState& s = actions_[action];
  if (!s.held) s.down = true;
  s.held = true;
}
void Input::ReleaseAction(const std::string& action) {
  ActionState& s = actions_[action];
  if (s.held) s.up = true;
  s.held = false;
}

// Only down is cleared; held and up stay. Sharing is tested against the used action alone and is
// not chained: if A shares a key with B, and B a button with C, using A leaves C's press in place.
void Input::UseAction(const std::string& action) {
  auto take = [this](const std::string& name) {
    if (auto it = actions_.find(name); it != actions_.end()) it->second.down = false;
  };
  take(action);
  auto used = bindings_.find(action);
  if (used == bindings_.end()) return;
  for (auto& [other, b] : bindings_) {
    bool shares = false;
    for (auto& k : b.keys) shares |= std::find(used->second.keys.begin(), used->second.keys.end(), k) != used->second.keys.end();
    for (auto& k : b.buttons)
      shares |= std::find(used->second.buttons.begin(), used->second.buttons.end(), k) != used->second.buttons.end();
    if (shares) take(other);
  }
}

void Input::PressKey(const std::string& keyName) {
  // Text is added on each call, even when the bound action is already held, so repeated Backspace
  // events keep deleting while down fires once.
  if (keyName == "Backspace") TypeText("\b");
  if (keyName == "Return" || keyName == "Keypad Enter") TypeText("\n");
  for (auto& a : ActionsForKey(keyName)) PressAction(a);
}
void Input::ReleaseKey(const std::string& keyName) {
  for (auto& a : ActionsForKey(keyName)) ReleaseAction(a);
}

bool Input::GetAction(const std::string& action) const {
  // Uses find rather than operator[], so asking about an unknown action gives false and adds no
  // entry.
  auto it = actions_.find(action);
  return it != actions_.end() && it->second.held;
}
bool Input::GetActionDown(const std::string& action) const {
  auto it = actions_.find(action);
  return it != actions_.end() && it->second.down;
}
bool Input::GetActionUp(const std::string& action) const {
  auto it = actions_.find(action);
  return it != actions_.end() && it->second.up;
}

namespace {
// Entries go into out as they are read, so an error midway leaves the earlier ones there. An
// absent list stays empty; one of the wrong type throws and becomes an error status.
Status ReadBindings(const std::string& path, std::map<std::string, ActionBinding>& out) {
  auto text = files::ReadFile(path);
  if (!text) return text.status();
  auto parsed = jsontext::Parse(text.value());
  if (!parsed) return Status::Error(path + ": " + parsed.error());
  try {
    const nlohmann::json& doc = parsed.value();
    if (!doc.is_object()) return Status::Error(path + ": expected an object of actions");
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      ActionBinding b;
      const auto& v = it.value();
      if (!v.is_object()) return Status::Error(path + ": action \"" + it.key() + "\": expected {\"keys\": [...], \"buttons\": [...]}");
      // The contains check is required: operator[] on a const json object must not be given a
      // missing key.
      if (v.contains("keys")) b.keys = v["keys"].get<std::vector<std::string>>();
      if (v.contains("buttons")) b.buttons = v["buttons"].get<std::vector<std::string>>();
      out[it.key()] = std::move(b);
    }
  } catch (const nlohmann::json::exception& e) {
    return Status::Error(path + ": " + e.what());
  }
  return Status::Ok();
}
}  // namespace

void Input::LoadBindings(const std::string& dataDir) {
  bindings_.clear();
  auto defaults = files::ContentPath("input/bindings.json");
  if (defaults && files::Exists(defaults.value()))
    if (Status s = ReadBindings(defaults.value(), bindings_); !s) log::Warning(s.message());
  if (dataDir.empty()) return;
  std::string own = dataDir + "/bindings.json";
  if (!files::Exists(own)) return;
  // Read into a separate map so that a file failing halfway cannot replace some of the defaults.
  std::map<std::string, ActionBinding> mine;
  if (Status s = ReadBindings(own, mine); !s) {
    log::Warning(s.message() + " (keeping the default bindings)");
    return;
  }
  // The whole binding is replaced, not merged: an entry with only "keys" also drops that action's
  // default buttons.
  for (auto& [action, b] : mine) bindings_[action] = b;
}

std::vector<std::string> Input::ActionsForKey(const std::string& keyName) const {
  std::vector<std::string> out;
  for (auto& [action, b] : bindings_)
    for (auto& k : b.keys)
      if (k == keyName) out.push_back(action);
  return out;
}

std::vector<std::string> Input::ActionsForButton(const std::string& buttonName) const {
  std::vector<std::string> out;
  for (auto& [action, b] : bindings_)
    for (auto& k : b.buttons)
      if (k == buttonName) out.push_back(action);
  return out;
}

}  // namespace engine
