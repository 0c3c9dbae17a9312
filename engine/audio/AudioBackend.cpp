/*
 * Picks the backend once and never returns null: a device that fails to open, or a mixer already
 * taken by another backend, yields silence instead.
 */
#include "engine/audio/AudioBackend.h"

#include <string>

#include "engine/audio/SdlMixerBackend.h"
#include "engine/audio/SilentAudioBackend.h"

namespace engine {

std::unique_ptr<AudioBackend> CreateAudioBackend(AudioOutput output, const AudioLogSink& warn) {
  if (output == AudioOutput::Device) {
    std::string error;
    if (auto device = OpenSdlMixerBackend(error, warn)) return device;
    AudioWarning(warn, "Audio device cannot be opened (" + error + "); sound is off");
  }
  return std::make_unique<SilentAudioBackend>();
}

}  // namespace engine
