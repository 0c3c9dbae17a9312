#pragma once
// The interface's part of the frame loop: routes the pointer and the wheel to interface objects
// (before Update), tells whether a screen point is over the interface (Input::overInterface),
// presses buttons for scripted input (app::ButtonPresser), moves the keyboard and gamepad focus
// (FocusNavigator) and draws every canvas above the world, the focus ring last.
// Install it once per engine:
//   UiSystem::Install(engine);
#include <string>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/FocusNavigator.h"

namespace engine {

class Engine;

class UiSystem : public EngineModule {
 public:
  static constexpr int kOverlayOrder = 100;     // drawn above the world's overlays below 100
  static constexpr float kDragThreshold = 10;  // screen pixels a press moves before a drag takes it

  // Adds the system to the engine unless it has one; returns it.
  static UiSystem& Install(Engine& engine);
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;

  // The topmost raycast target under a screen point, on any drawn canvas; null when none.
  GameObject* Raycast(Vector2 screen) const;
  bool IsOverInterface(Vector2 screen) const { return Raycast(screen) != nullptr; }
  // Clicks the Button at an object path ("Root/Child/Button", root name first) or, when no object
  // has that path, on the first active object of that name. Errors name the path: nothing there,
  // no Button, inactive, disabled, not interactable, or on no shown canvas.
  Status PressButton(const std::string& path);
  // Focuses the InputField found the same way, as a tap on it would.
  Status FocusField(const std::string& path);
  // Draws every canvas, lowest sortingOrder first.
  void Draw(RenderContext& context);

  // Keyboard and gamepad focus on the screen in front.
  FocusNavigator& navigator() { return navigator_; }
  // The object holding the current press, or null.
  GameObject* pressedObject() const { return press_.object.get(); }

  void BeginFrame() override;

 private:
  struct Press {
    Ref<GameObject> object;             // the object whose handlers took it
    std::vector<Ref<Component>> handlers;
    Ref<Component> drag;                // the drag handler that may take it over
    Vector2 start, last;
    bool dragging = false;
  };
  void RoutePointer();
  void PointerPressed(Vector2 p);
  void PointerMoved(Vector2 p);
  void PointerReleased(Vector2 p);
  void RouteWheel();
  void EnsureOverlay();
  GameObject* FindByPath(const std::string& path) const;
  GameObject* FindByPathOrName(const std::string& pathOrName) const;

  Engine& engine_;
  Press press_;
  FocusNavigator navigator_;
  RendererMark overlayOn_;  // where the overlay is registered
  int overlayId_ = -1;
};

}  // namespace engine
