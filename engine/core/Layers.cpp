/*
 * Maps layer numbers to names and back through one table built at compile time, whose unassigned
 * slots stay empty.
 */
#include "engine/core/Layers.h"

namespace engine::layers {
namespace {
constexpr std::array<std::string_view, kCount> kNames = [] {
  std::array<std::string_view, kCount> names{};
  names[kDefault] = "Default";
  names[kTransparentFX] = "TransparentFX";
  names[kIgnoreRaycast] = "Ignore Raycast";
  names[kUI] = "UI";
  names[kPlayer] = "Player";
  names[kRagdoll] = "Ragdoll";
  names[kCollidable] = "Collidable";
  names[kSpikesBall] = "SpikesBall";
  names[kLine] = "Line";
  return names;
}();
}  // namespace

std::string_view Name(int layer) { return layer >= 0 && layer < kCount ? kNames[layer] : ""; }

std::optional<int> FromName(std::string_view name) {
  // Empty slots are skipped so an empty name cannot match an unnamed layer; "Player" gives 8, and
  // case must match.
  for (int i = 0; i < kCount; ++i)
    if (!kNames[i].empty() && kNames[i] == name) return i;
  return std::nullopt;
}

}  // namespace engine::layers
