#pragma once
// Scripted input for headless runs: JSON lines, each applied at the start of its frame.
//   {"frame": 10, "pointer": "down", "x": 3.5, "y": -1, "space": "world"}
//   {"frame": 12, "action": "Continue", "state": "press"}
//   {"frame": 30, "button": "Hub/LevelUI/PlayButton"}   (an object path, or else an object name)
//   {"frame": 31, "focus": "NameInput"}                  (focuses a text input, path or name)
//   {"frame": 32, "text": "Ada"}                         (UTF-8 typed into the focused input)
//   {"frame": 33, "key": "Escape", "state": "press"}     (a key by its SDL name)
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Result.h"

namespace engine::app {

struct ScriptEvent {
  enum class Kind { PointerDown, PointerMove, PointerUp, ActionPress, ActionRelease, Button, Focus, Text, KeyPress, KeyRelease };
  long long frame = 0;
  Kind kind = Kind::PointerMove;
  float x = 0, y = 0;
  bool world = false;
  std::string name;  // action name, object path or name, typed text, or key name
  int line = 0;
};

class InputScript {
 public:
  static Result<InputScript> Load(const std::string& path);
  static Result<InputScript> Parse(const std::string& text, const std::string& fileName);

  // Feeds the events of this frame. Button presses go to pressButton and focus lines to focusField,
  // which report failures.
  void Apply(long long frame, Input& input) const;
  std::function<Status(const std::string& path)> pressButton;
  std::function<Status(const std::string& path)> focusField;
  const std::vector<ScriptEvent>& events() const { return events_; }

 private:
  std::vector<ScriptEvent> events_;  // in frame order, file order within a frame
  std::string file_;
};

}  // namespace engine::app
