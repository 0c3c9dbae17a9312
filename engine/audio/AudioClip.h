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
  // A clip made for the silent backend has no samples, only its length: nothing is heard, so
  // nothing is rendered, yet it plays and ends exactly as the rendered clip would.
  std::int64_t silentFrames = 0;

  std::int64_t Frames() const;
  double LengthSeconds() const;
};

}  // namespace engine
