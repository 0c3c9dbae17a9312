#pragma once
// Outlines of drawn strokes: a centre line offset by half the width on each side, each inner
// point pushed out along the normal of the chord joining its neighbours, like the drawing code.
#include <cmath>
#include <vector>

#include "engine/core/Math.h"

namespace bands {

using Path = std::vector<engine::Vector2>;

inline engine::Vector2 Perp(engine::Vector2 v, float width) {
  float len = v.Magnitude();
  return engine::Vector2{-v.y, v.x} * (width / len);
}

inline Path Outline(const Path& p, float width) {
  const size_t n = p.size();
  const float w = width * 0.5f;
  Path out(2 * n);
  for (size_t k = 0; k < n; ++k) {
    engine::Vector2 chord = k == 0 ? p[0] - p[1] : k == n - 1 ? p[n - 1] - p[n - 2] : p[k - 1] - p[k + 1];
    float sign = k == n - 1 ? -1.0f : 1.0f;
    out[k] = p[k] + Perp(chord, sign * w);
  }
  for (size_t i = n; i < 2 * n; ++i) {
    size_t k = 2 * n - 1 - i;
    engine::Vector2 chord = i == n ? p[n - 1] - p[n - 2] : i == 2 * n - 1 ? p[0] - p[1] : p[k + 1] - p[k - 1];
    float sign = i == 2 * n - 1 ? -1.0f : 1.0f;
    out[i] = p[k] + Perp(chord, sign * w);
  }
  return out;
}

// Points `gap` apart along a polyline through the given corners.
inline Path Resample(const Path& corners, float gap) {
  Path out{corners[0]};
  for (size_t i = 1; i < corners.size(); ++i) {
    engine::Vector2 target = corners[i];
    while (engine::Vector2::Distance(out.back(), target) > gap) {
      engine::Vector2 d = (target - out.back()).Normalized();
      out.push_back(out.back() + d * gap);
    }
  }
  return out;
}

inline Path Straight(int points, float gap) {
  Path p;
  for (int i = 0; i < points; ++i) p.push_back({i * gap, 0});
  return p;
}

inline Path ZigZag(int teeth, float length, float height, float gap) {
  Path corners{{0, 0}};
  for (int i = 1; i <= teeth; ++i) corners.push_back({i * length, (i % 2) ? height : 0});
  return Resample(corners, gap);
}

// Out along +x, a half turn of the given radius, back along -x.
inline Path Hairpin(float legLength, float radius, float gap) {
  Path p;
  for (float x = 0; x < legLength; x += gap) p.push_back({x, 0});
  const int steps = static_cast<int>(std::ceil(engine::kPi * radius / gap));
  for (int s = 0; s <= steps; ++s) {
    float a = -engine::kPi / 2 + engine::kPi * s / steps;
    p.push_back({legLength + radius * std::cos(a), radius + radius * std::sin(a)});
  }
  for (float x = legLength - gap; x > 0; x -= gap) p.push_back({x, 2 * radius});
  return p;
}

// A wave of many small bends, a stroke of `points` points.
inline Path Wave(int points, float gap, float amplitude, float wavelength) {
  Path p;
  for (int i = 0; i < points; ++i) {
    float x = i * gap;
    p.push_back({x, amplitude * std::sin(2 * engine::kPi * x / wavelength)});
  }
  return p;
}

}  // namespace bands
