#pragma once
// A simple emitter: bursts of particles thrown from the object's position within a cone around its
// up direction, falling with scaled gravity, fading from startColor to endColor over their life.
// Simulated in game time (a time scale of 0 freezes them) with its own seeded random numbers, so the
// same run gives the same particles. Particles live in world space once emitted.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer2D.h"

namespace engine {

struct Particle {
  Vector2 position, velocity;
  float age = 0, lifetime = 1;
};

class ParticleSystem : public Renderer2D {
 public:
  bool playOnAwake = true;     // a burst at Start, so placing the object right after making it counts
  int burstCount = 20;          // emitted by Play()
  float startLifetime = 1;      // seconds
  float startSpeed = 5;         // world units per second, the fastest particle
  float speedVariation = 0.5f;  // 0..1: the slowest particle moves at startSpeed * (1 - this)
  float spreadAngle = 360;      // degrees, the whole cone around the object's up direction
  float gravityModifier = 0;    // times (0, -9.81)
  float startSize = 0.2f;       // world units, the side of each particle's square
  Color startColor = Color::White(), endColor = Color::Clear();
  int maxParticles = 1000;
  std::uint32_t seed = 1;

  void Play() { Emit(burstCount); }
  void Emit(int count);
  void Clear() { particles_.clear(); }
  int particleCount() const { return int(particles_.size()); }
  bool IsAlive() const { return !particles_.empty(); }
  const std::vector<Particle>& particles() const { return particles_; }
  Color ColorOf(const Particle& p) const;

  // Content path of a picture drawn for each particle; empty: plain squares.
  void SetSprite(const std::string& contentPath);

  // Advances the particles by dt seconds of game time (Update does this each frame).
  void Simulate(float dt);

  Status Validate() const override;
  void Start() override;
  void Update() override;
  void Draw(RenderContext& context, const CameraView& view) override;

 private:
  float NextUnit();  // uniform in [0, 1)

  std::vector<Particle> particles_;
  std::uint64_t random_ = 0;
  bool seeded_ = false;
  std::string spritePath_;
  std::shared_ptr<Sprite> sprite_;
  std::vector<Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine
