#pragma once
// A button: clicked when a press that started on it is released over it. While not interactable it
// still catches the press (nothing behind it gets it) but does nothing. It tints its target graphic
// (by default the object's own image): normal, pressed, or disabled (dimmed to alpha 100/255).
#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Signal.h"

namespace engine {

class Button : public Component, public PointerHandler, public TintSource {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // null: the graphic on this object
  Color normalColor = Color::White();
  Color pressedColor = Color::FromBytes(200, 200, 200);
  Color disabledColor = Color::FromBytes(255, 255, 255, 100);

  Signal<> onClick;

  // Interactable, and its object active and the component enabled.
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  bool pressed() const { return pressed_; }
  // Runs the click listeners if interactable, as a click by the pointer would; false when not.
  bool Click();

  Color CurrentTint() const override;
  void OnPointerDown(Vector2 screen) override;
  void OnPointerUp(Vector2 screen) override;
  void OnPointerClick(Vector2 screen) override;
  void OnEnable() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  Graphic* Target() const;
  bool pressed_ = false;
};

}  // namespace engine
