#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::int64_t AudioClip::Frames() const {
  return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0;
}

double AudioClip::LengthSeconds() const {
  return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0;
}

std::vector<std::int16_t> AudioClip::ToPcm16() const {
  std::vector<std::int16_t> pcm(samples.size());
  std::transform(samples.begin(), samples.end(), pcm.begin(), [](float s) {
    return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
  });
  return pcm;
}

}  // namespace engine
