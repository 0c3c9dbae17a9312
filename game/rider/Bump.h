#pragma once
// Impact sounds of the rider assembly: a rider part, the scooter body or a wheel hitting something
// hard enough. Rider parts re-arm when the contact that sounded ends; the scooter and each wheel
// sound at most once per run.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"

class GameManager;
class JointBreak;

class Bump : public engine::Component {
 public:
  engine::Ref<GameManager> _gm;
  engine::Ref<JointBreak> jb;
  std::string Type;  // "Player", "Scooter", "Wheel" (from the tag), or empty
  bool Hit = false;
  std::uint64_t LastCol = 0;  // contact that played the sound; 0: none

  void Start() override;
  void OnCollisionEnter2D(const engine::Collision2D& c) override;
  void OnCollisionExit2D(const engine::Collision2D& c) override;

 private:
  bool ShouldSound(const engine::GameObject& other) const;
};
