#pragma once
// A two-wheeled cart on wheel joints launched over a slope; returns its final state as exact
// bit patterns, so runs can be compared for bit-identical results.
#include <string>

namespace cart_sim {

// Runs a fresh engine for `steps` fixed steps and returns the final state.
std::string Run(int steps);

}  // namespace cart_sim
