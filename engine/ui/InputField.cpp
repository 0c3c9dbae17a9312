/*
 * Edits a line of UTF-8 text from the frame's typed input and mirrors it into a Text component.
 * One focus is shared by all fields: Update feeds typed text to Type only while this field holds
 * it, and ShowText refreshes the caret and placeholder. Ending the edit, by a line break, another
 * field's activation or disabling, goes through DeactivateInputField, which reports the final
 * text.
 */
#include "engine/ui/InputField.h"

#include <SDL.h>

#include <cmath>

#include "engine/app/Display.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {
Ref<InputField>& FocusedField() {
  static Ref<InputField> focused;
  return focused;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += !IsContinuation(c);
  return n;
}

// Removes trailing continuation bytes and then the lead byte, so one backspace deletes a whole
// character such as a two-byte "é".
void PopCodePoint(std::string& s) {
  while (!s.empty() && IsContinuation(s.back())) s.pop_back();
  if (!s.empty()) s.pop_back();
}

// Text input events need a window; headless runs type through Input alone.
void SetPlatformTextInput(bool on) {
  if (!app::CurrentDisplay().window) return;
  if (on) SDL_StartTextInput();
  else SDL_StopTextInput();
}
}  // namespace

InputField* InputField::Focused() { return FocusedField().get(); }

bool InputField::isFocused() const { return Focused() == this; }

void InputField::ActivateInputField() {
  if (isFocused() || !interactable || !isActiveAndEnabled()) return;
  // The other field must finish first: it switches platform text input off, and this one then
  // switches it on again. Its onEndEdit also runs before this field has the focus.
  if (InputField* other = Focused()) other->DeactivateInputField();
  FocusedField() = this;
  SetPlatformTextInput(true);
  ShowText();
}

void InputField::DeactivateInputField() {
  if (!isFocused()) return;
  // Focus is given up before the callback, so a handler that disables this field comes back here
  // and returns at once, without a second onEndEdit.
  FocusedField().reset();
  SetPlatformTextInput(false);
  ShowText();
  onEndEdit.Invoke(text);
}

void InputField::Type(const std::string& typed) {
  // Kept to compare at the end: listeners hear of a change once per call, and not when the edits
  // cancel out, as with "a\b".
  std::string before = text;
  for (size_t i = 0; i < typed.size(); ++i) {
    char c = typed[i];
    // The change is reported before the end of editing, and whatever follows the line break in
    // this batch is dropped.
    if (c == '\n' || c == '\r') {
      if (text != before) onValueChanged.Invoke(text);
      DeactivateInputField();
      return;
    }
    if (c == '\b') {
      PopCodePoint(text);
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20) continue;
    if (IsContinuation(c)) {
      // The lead byte has already been counted, so the test is <= here but >= for a new character.
      // With a limit of 3, "ab" plus "é" counts 3 after the lead byte, and its second byte must
      // still get in.
      if (!text.empty() && (characterLimit <= 0 || CodePoints(text) <= static_cast<size_t>(characterLimit)))
        text += c;
      continue;
    }
    if (characterLimit > 0 && CodePoints(text) >= static_cast<size_t>(characterLimit)) {
      while (i + 1 < typed.size() && IsContinuation(typed[i + 1])) ++i;  // drop the whole character
      continue;
    }
    text += c;
  }
  if (text != before) onValueChanged.Invoke(text);
}

void InputField::OnPointerClick(Vector2) { ActivateInputField(); }

void InputField::Awake() {
  if (!textComponent)
    if (GameObject* child = gameObject().FindChild("Text")) textComponent = child->GetComponent<Text>();
  if (!placeholder) placeholder = gameObject().FindChild("Placeholder");
  if (textComponent) textComponent->richText = false;  // typed "<b>" is text, not markup
}

void InputField::Update() {
  if (!isFocused()) return;
  const std::string& typed = Engine::Get().input().typedText();
  if (!typed.empty()) Type(typed);
}

void InputField::LateUpdate() { ShowText(); }

void InputField::OnDisable() { DeactivateInputField(); }

void InputField::ShowText() {
  bool focused = isFocused();
  if (textComponent) {
    // A caret that blinks twice a second in real time.
    bool caret = focused && std::fmod(Time::unscaledTime(), 1.0f) < 0.5f;
    // The caret exists only in the shown text; `text` itself does not contain it.
    textComponent->text = caret ? text + "|" : text;
  }
  if (placeholder) placeholder->SetActive(text.empty() && !focused);
}

Status InputField::Validate() const {
  if (characterLimit < 0) return Status::Error("characterLimit must not be negative");
  return Status::Ok();
}

}  // namespace engine
