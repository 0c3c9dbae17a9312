#pragma once
// A rendered sound: interleaved float PCM in [-1, 1], shared read-only between the sources that
// play it.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

inline constexpr int kAudioSampleRate = 44100;

struct AudioClip {
  std::string name;
  int sampleRate = kAudioSampleRate;
  int channels = 1;            // 1 = mono, 2 = stereo (left, right interleaved)
  std::vector<float> samples;  // Frames() * channels values

  std::int64_t Frames() const;
  double LengthSeconds() const;
};

}  // namespace engine
