#pragma once
// A one-line text input. A click focuses it; then typed text goes into `text` (at most
// characterLimit characters, 0: no limit) and shows in its text component. Return, or a press
// anywhere else, ends the editing and calls onEndEdit with the text. The placeholder shows while the
// text is empty and the field is not focused.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Signal.h"

namespace engine {

class Text;

class InputField : public Component, public PointerHandler {
 public:
  std::string text;
  int characterLimit = 0;  // in characters (code points)
  bool interactable = true;
  Ref<Text> textComponent;     // null: the Text of a child named "Text"
  Ref<GameObject> placeholder;  // null: a child named "Placeholder", if any

  Signal<const std::string&> onValueChanged;
  Signal<const std::string&> onEndEdit;

  bool isFocused() const;
  void ActivateInputField();
  void DeactivateInputField();
  // The focused field, or null.
  static InputField* Focused();

  // Applies typed UTF-8 text; "\b" deletes the last character and "\n" ends the editing.
  void Type(const std::string& typed);

  void OnPointerClick(Vector2 screen) override;
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;
  Status Validate() const override;

 private:
  void ShowText();
};

}  // namespace engine
