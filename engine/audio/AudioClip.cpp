/*
 * Derives length from the samples, or from silentFrames when there are none: 88200 stereo samples
 * at 44100 Hz are 44100 frames, one second.
 */
#include "engine/audio/AudioClip.h"

namespace engine {

std::int64_t AudioClip::Frames() const {
  if (samples.empty()) return silentFrames;
  return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0;
}

double AudioClip::LengthSeconds() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0; }

}  // namespace engine
