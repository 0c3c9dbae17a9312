/*
 * Keeps a list of particles that Emit fills, Simulate moves, ages and prunes, and Draw turns into
 * one batch of screen quads. Random numbers come from a single stream in NextUnit, so the number
 * and order of calls to it shape every later particle. Update only advances what is there; new
 * particles come from Play or Emit, which Start calls when playOnAwake is set.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/SortingFields.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
constexpr float kGravity = -9.81f;
}  // namespace

float ParticleSystem::NextUnit() {
  // The seed is read at the first draw, so it can be set up to then; changing it later does not
  // restart the stream.
  if (!seeded_) {
    random_ = seed;
    seeded_ = true;
  }
  // splitmix64: small, fast and the same on every platform.
  std::uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // Keeps the top 24 bits, which a float holds exactly: the largest result is 16777215 / 16777216,
  // so it cannot round up to 1.
  return float(z >> 40) / float(1ull << 24);
}

void ParticleSystem::Emit(int count) {
  Vector2 origin = transform().position();
  float up = transform().rotation() + 90;
  // A full system drops the rest of the burst and keeps the older particles: 990 alive with a
  // limit of 1000 lets a burst of 20 add 10.
  for (int i = 0; i < count && particleCount() < maxParticles; ++i) {
    // Angle first, then speed: swapping the two draws would change every seeded run. An unrotated
    // object with a spread of 30 throws between 75 and 105 degrees; speed 5 with variation 0.5
    // gives speeds from just above 2.5 up to 5.
    float angle = up + (NextUnit() - 0.5f) * spreadAngle;
    float speed = startSpeed * (1 - std::clamp(speedVariation, 0.0f, 1.0f) * NextUnit());
    Particle p;
    p.position = origin;
    p.velocity = Rotate({speed, 0}, angle);
    p.lifetime = startLifetime;
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  Vector2 gravity{0, kGravity * gravityModifier};
  for (Particle& p : particles_) {
    // Velocity changes before position, so gravity already acts in the first step: from rest with
    // a modifier of 1 and dt 0.1, the speed becomes -0.981 and the particle moves -0.0981.
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    p.age += dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  return Color::Lerp(startColor, endColor, p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f);
}

void ParticleSystem::SetSprite(const std::string& contentPath) {
  spritePath_ = contentPath;
  sprite_.reset();
}

Status ParticleSystem::Validate() const {
  if (!(startLifetime > 0)) return Status::Error("startLifetime must be above 0");
  if (burstCount < 0 || maxParticles < 0) return Status::Error("particle counts must not be negative");
  if (startSize < 0) return Status::Error("startSize must not be negative");
  return Renderer2D::Validate();
}

void ParticleSystem::Start() {
  if (playOnAwake) Play();
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Draw(RenderContext& context, const CameraView& view) {
  if (particles_.empty()) return;
  if (!sprite_ && !spritePath_.empty()) sprite_ = context.LoadSprite(spritePath_);
  float half = 0.5f * startSize * view.pixelsPerUnit;
  // Adding 1 after truncation keeps the request at 1 pixel or more; a 20 pixel square asks for 21.
  const Texture* texture = sprite_ ? sprite_->TextureFor(int(2 * half) + 1, int(2 * half) + 1) : nullptr;
  vertices_.clear();
  indices_.clear();
  for (const Particle& p : particles_) {
    Vector2 c = view.WorldToScreen(p.position);
    if (!view.Overlaps({c.x - half, c.y - half, 2 * half, 2 * half})) continue;
    Color color = ColorOf(p);
    // Particles out of view add no vertices, so the base comes from the buffer's size and not from
    // the particle's index.
    int base = int(vertices_.size());
    vertices_.push_back({{c.x - half, c.y - half}, color, {0, 0}});
    vertices_.push_back({{c.x + half, c.y - half}, color, {1, 0}});
    vertices_.push_back({{c.x + half, c.y + half}, color, {1, 1}});
    vertices_.push_back({{c.x - half, c.y + half}, color, {0, 1}});
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  context.DrawTriangles(vertices_, indices_, texture);
}

ENGINE_REGISTER_COMPONENT(ParticleSystem, [](FieldTable<ParticleSystem>& t) {
  t.Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("burstCount", &ParticleSystem::burstCount)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("speedVariation", &ParticleSystem::speedVariation)
      .Field("spreadAngle", &ParticleSystem::spreadAngle)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("endColor", &ParticleSystem::endColor)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("seed", &ParticleSystem::seed)
      .Setter<std::string>("Sprite", [](ParticleSystem& p, std::string path) { p.SetSprite(path); });
  AddSortingFields(t);
});

}  // namespace engine
