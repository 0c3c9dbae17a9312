#pragma once
// The SDL2_mixer backend: one-shots on mixer channels, streams rendered into a dedicated channel
// each, so that their position is counted in samples actually handed to the mixer.
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

// Opens the default audio device (44.1 kHz, 16-bit stereo). Null with `error` set when it cannot,
// or when another backend already holds the mixer.
std::unique_ptr<AudioBackend> OpenSdlMixerBackend(std::string& error);

}  // namespace engine
