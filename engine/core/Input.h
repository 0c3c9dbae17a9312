#pragma once
// The primary pointer (mouse or first touch) and named actions bound to keys and gamepad buttons.
// Positions are screen pixels, origin at the top left.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Key and button names of one action, as written in the bindings file.
struct ActionBinding {
  std::vector<std::string> keys;     // SDL key names: "Return", "Space", "Left", "Z"
  std::vector<std::string> buttons;  // SDL game-controller button names: "a", "b", "start", "dpleft"
};

class Input {
 public:
  static constexpr const char* kActions[] = {"Continue",   "Clear",        "Undo",         "Redo",
                                             "Dismount",   "TiltRight",    "TiltLeft",     "Back",
                                             "NavigateUp", "NavigateDown", "NavigateLeft", "NavigateRight",
                                             "Submit"};

  // Clears the this-frame flags; called by the frame loop before events are fed.
  void BeginFrame();

  // Feeding, from the window's events or a script.
  void PointerDown(Vector2 screen);
  void PointerMove(Vector2 screen);
  void PointerUp(Vector2 screen);
  void PressAction(const std::string& action);
  void ReleaseAction(const std::string& action);
  // A key by its SDL name ("Escape", "Return"): presses or releases the actions bound to it, and
  // Backspace / Return also reach a focused text input.
  void PressKey(const std::string& keyName);
  void ReleaseKey(const std::string& keyName);

  // Reading, from game code.
  bool pointerHeld() const { return held_; }
  bool pointerDown() const { return down_; }  // went down this frame
  bool pointerUp() const { return up_; }      // went up this frame
  Vector2 pointerPosition() const { return position_; }
  bool GetAction(const std::string& action) const;      // held
  bool GetActionDown(const std::string& action) const;  // pressed this frame
  bool GetActionUp(const std::string& action) const;    // released this frame
  // Takes this frame's press of an action and of every action sharing a key or a button with it, so
  // a press used by the interface (a focused button) does not also act in the game.
  void UseAction(const std::string& action);

  // Text typed this frame (UTF-8) for a focused text input; "\b" stands for Backspace, "\n" for Return.
  void TypeText(std::string_view utf8) { typed_ += utf8; }
  const std::string& typedText() const { return typed_; }
  // Mouse-wheel movement this frame, in notches (positive y: away from the user).
  void Scroll(Vector2 notches) { scroll_ += notches; }
  Vector2 scrollDelta() const { return scroll_; }

  // Bindings: the content default, replaced action by action by <dataDir>/bindings.json if present.
  void LoadBindings(const std::string& dataDir);
  const std::map<std::string, ActionBinding>& bindings() const { return bindings_; }
  // Actions bound to a key name or a controller button name.
  std::vector<std::string> ActionsForKey(const std::string& keyName) const;
  std::vector<std::string> ActionsForButton(const std::string& buttonName) const;

  // World-to-screen mapping of the main camera, for scripted input in world units.
  std::function<Vector2(Vector2)> worldToScreen;
  // Whether a screen point is over an interface element (set by the interface toolkit).
  std::function<bool(Vector2)> overInterface;
  bool IsPointerOverInterface() const { return overInterface && overInterface(position_); }

 private:
  struct ActionState {
    bool held = false, down = false, up = false;
  };
  bool held_ = false, down_ = false, up_ = false;
  Vector2 position_;
  std::string typed_;
  Vector2 scroll_;
  std::map<std::string, ActionState> actions_;
  std::map<std::string, ActionBinding> bindings_;
};

}  // namespace engine
