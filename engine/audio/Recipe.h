#pragma once
// A sound recipe after validation: every voice is a list of timed events (one for a plain tone,
// one per note for a score), so rendering needs no knowledge of beats or note names.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine::recipe {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Envelope {
  double attack = 0.002;  // seconds from 0 to full level
  double decay = 0.0;     // seconds from full level down to sustain
  double sustain = 1.0;   // level held until the release
  double release = 0.01;  // seconds down to 0; always ends exactly at the event's end
};

struct Event {
  double start = 0.0;         // seconds from the clip's start
  double duration = 0.0;      // seconds
  double frequency = 0.0;     // Hz at the start (unused by noise)
  double endFrequency = 0.0;  // Hz at the end: equal to frequency when there is no slide
  double gain = 1.0;
};

struct Voice {
  Wave wave = Wave::Sine;
  double gain = 1.0;
  double pan = 0.0;               // -1 left .. 1 right, stereo clips only
  double duty = 0.5;              // square: share of the period spent high
  std::optional<double> lowpass;  // one-pole cutoff in Hz
  Envelope envelope;
  std::vector<Event> events;
};

struct Recipe {
  std::string name;
  int channels = 1;
  double gain = 1.0;
  std::uint32_t seed = 1;
  double length = 0.0;  // seconds; the end of the last event unless given
  std::vector<Voice> voices;
};

struct RecipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr double kMaxLengthSeconds = 120.0;

// Throws RecipeError (with the path of the offending field) on anything malformed.
Recipe ParseRecipe(std::string_view jsonText, const std::string& defaultName);

}  // namespace engine::recipe
