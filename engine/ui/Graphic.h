#pragma once
// Something drawn in a rectangle of the interface (an image or a text). A graphic that is a raycast
// target catches the pointer over its rectangle, whatever its alpha.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RenderContext;
struct UiNode;

// Gives a graphic a colour multiplier that follows a state (a button's normal, pressed, disabled).
class TintSource {
 public:
  virtual ~TintSource() = default;
  virtual Color CurrentTint() const = 0;
};

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  // The colour it draws with: color multiplied by the tint of the button that drives it.
  Color drawColor() const;
  // Set by a button on its target graphic (null to stop).
  void SetTintSource(Component* source) { tintSource_ = source; }

  virtual void Draw(RenderContext& context, const UiNode& node) = 0;

 private:
  Ref<Component> tintSource_;
};

}  // namespace engine
