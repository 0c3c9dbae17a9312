/*
 * Turns pointer events into clicks and supplies the tint for its target graphic, which reads the
 * press state through CurrentTint.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"

namespace engine {

Graphic* Button::Target() const { return targetGraphic ? targetGraphic.get() : GetComponent<Graphic>(); }

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

Color Button::CurrentTint() const {
  // An inactive or disabled button reports its normal colour; disabledColor is only for
  // interactable being off.
  if (!isActiveAndEnabled()) return normalColor;
  if (!interactable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

void Button::OnPointerDown(Vector2) { pressed_ = IsInteractable(); }
void Button::OnPointerUp(Vector2) { pressed_ = false; }
void Button::OnPointerClick(Vector2) { Click(); }

void Button::OnEnable() {
  if (Graphic* g = Target()) g->SetTintSource(this);
}

// The target may have been changed from code since.
void Button::LateUpdate() {
  if (Graphic* g = Target()) g->SetTintSource(this);
}

// Otherwise a button hidden during a press would come back looking pressed.
void Button::OnDisable() { pressed_ = false; }

}  // namespace engine
