#pragma once
// Press-and-release: listeners for the pointer going down on the object and coming up again
// (wherever it comes up), for buttons that act while held. The release reaches the object that took
// the press even if it was hidden or disabled meanwhile, so a hold never stays stuck.
#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Signal.h"

namespace engine {

class EventTrigger : public Component, public PointerHandler {
 public:
  Signal<> onPointerDown;
  Signal<> onPointerUp;

  bool held() const { return held_; }

  void OnPointerDown(Vector2 screen) override;
  void OnPointerUp(Vector2 screen) override;

 private:
  bool held_ = false;
};

}  // namespace engine
