#pragma once
// Wires the press-and-release trigger on its object to two level-screen handlers of the hub, named in
// the screen file: OnPress when the finger goes down on it, OnRelease when it comes up.
#include <string>

#include "engine/core/Component.h"

class HubTrigger : public engine::Component {
 public:
  std::string OnPress;
  std::string OnRelease;
  void Start() override;
  engine::Status Validate() const override;
};
