#pragma once
// Keyboard and gamepad focus for the interface. The screen in front is the topmost drawn canvas
// with an active interactable button; its last active FocusScope that has such a button (in tree
// order, so a panel opened inside a screen wins over the screen) is driven, and a screen without
// one is not driven at all (the game keeps its keys there, as the tilt keys during a run):
// - "NavigateUp/Down/Left/Right" move the focus to the nearest interactable button that way (the
//   first press focuses the scope's firstSelected, else its upper-left button) and scroll a list to
//   show it;
// - "Submit" presses the focused button, "Back" presses the scope's backButton.
// A press used here is taken from the game (Input::UseAction). The focus is drawn as a ring while
// keys lead; a pointer press hands the lead back to the pointer and hides it.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

class Button;
class FocusScope;
class Input;
class RenderContext;

class FocusNavigator {
 public:
  static constexpr float kRingPixels = 5;  // thick enough to read on the 96-unit touch targets at 720p
  static const Color kRingColor;            // the interface's highlight yellow

  void Update(Input& input);
  void Draw(RenderContext& context);
  // The focused button while keys lead and it is still on the screen in front; null otherwise.
  Button* focused();
  // The scope keys drive now; null when the screen in front has none.
  static FocusScope* FrontScope();

 private:
  enum class Direction { Up, Down, Left, Right };
  Button* Move(FocusScope& scope, Direction direction);
  void Focus(Button* button);

  Ref<Component> focused_;  // a Button
  Ref<Component> scope_;    // the FocusScope it belongs to
  bool keysLead_ = false;
};

}  // namespace engine
