#pragma once
// The layer table shared by scenes and code. Scene files name layers; code uses these numbers.
#include <array>
#include <optional>
#include <string_view>

namespace engine::layers {

inline constexpr int kDefault = 0;
inline constexpr int kTransparentFX = 1;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kUI = 5;
inline constexpr int kPlayer = 8;
inline constexpr int kRagdoll = 9;
inline constexpr int kCollidable = 10;
inline constexpr int kSpikesBall = 11;
inline constexpr int kLine = 13;
inline constexpr int kCount = 32;

// Name of a layer, or "" for an unnamed one.
std::string_view Name(int layer);
std::optional<int> FromName(std::string_view name);
inline constexpr unsigned Mask(int layer) { return 1u << layer; }
inline constexpr unsigned kAll = 0xFFFFFFFFu;

}  // namespace engine::layers
