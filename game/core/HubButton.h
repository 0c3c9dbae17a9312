#pragma once
// Wires the Button on its object to a level-screen handler of the hub, named in the screen file
// ("Play", "Pause", ...): scene files cannot name C++ methods, so the names map onto LevelUI's.
#include <string>

#include "engine/core/Component.h"

// Ok when LevelUI has a handler of that name; else the error names the known ones.
engine::Status ValidateHandlerName(const std::string& name);

class HubButton : public engine::Component {
 public:
  std::string Handler;
  // Wired as soon as the object wakes, so the button works in the very frame it first shows.
  void Awake() override;
  void Start() override;
  engine::Status Validate() const override;

 private:
  bool Wire();
  bool wired_ = false;
};
