/*
 * Falls through to the silent backend when the device fails to open, after a warning that carries
 * the reason, so the caller gets a usable backend either way.
 */
#include "engine/audio/AudioBackend.h"

#include <string>

#include "engine/audio/AudioLog.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/audio/SilentAudioBackend.h"

namespace engine {

std::unique_ptr<AudioBackend> CreateAudioBackend(AudioOutput output) {
  if (output == AudioOutput::Device) {
    std::string error;
    if (auto device = OpenSdlMixerBackend(error)) return device;
    AudioWarning("Audio device cannot be opened (" + error + "); sound is off");
  }
  return std::make_unique<SilentAudioBackend>();
}

}  // namespace engine
