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

  // The impact families: a rider part's bump, and a collision of the scooter or a wheel. The volume
  // grows with the hit (1 is full); recorded like PlaySfx until the effect table exists.
  void PlayBumpSfx(float volume);
  void PlayColSfx(float volume);
  // A rider joint breaking (recorded as the family "Crack").
  void PlayCrackSfx(float volume);
  // Holds a bump variant (0-2) back for `time` seconds of game time; recorded until cooldowns exist.
  void ResetBumpSFX(float time, int bumpNr);
  struct ImpactRequest {
    std::string family;  // "Bump", "Col" or "Crack"
    float volume = 0;
  };
  const std::vector<ImpactRequest>& impacts() const { return impacts_; }
  struct CooldownRequest {
    float time = 0;
    int variant = 0;
  };
  const std::vector<CooldownRequest>& bumpCooldowns() const { return bumpCooldowns_; }

 private:
  std::vector<std::string> requested_;
  std::vector<ImpactRequest> impacts_;
  std::vector<CooldownRequest> bumpCooldowns_;
};
