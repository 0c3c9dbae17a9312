#pragma once
// Marks a screen (or a panel of one) that the keyboard and gamepad drive: while it is the frontmost
// active scope, the navigation actions move a focus between its interactable buttons, "Submit"
// presses the focused one and "Back" presses its back button (the screen's close button), so the
// back action closes the screen in front. See FocusNavigator.
#include "engine/core/Component.h"

namespace engine {

class Button;

class FocusScope : public Component {
 public:
  Ref<Button> backButton;     // pressed by "Back"; none: "Back" is left to the game
  Ref<Button> firstSelected;  // focused first; none: the upper-left button
};

}  // namespace engine
