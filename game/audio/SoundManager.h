#pragma once
// Named sound effects. The hub asks for effects by name; the effect table, its cooldown families and
// the mute switch are filled in by the audio work, so for now a request is only recorded.
#include <string>
#include <vector>

#include "engine/core/Component.h"

class SoundManager : public engine::Component {
 public:
  void PlaySfx(const std::string& name);
  // Names asked for, oldest first (tests and the headless report read them).
  const std::vector<std::string>& requested() const { return requested_; }

 private:
  std::vector<std::string> requested_;
};
