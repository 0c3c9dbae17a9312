#pragma once
// The SDL2_mixer backend: one-shots on mixer channels, streams rendered into a dedicated channel
// each, so that their position is counted in samples actually handed to the mixer.
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioLog.h"

namespace engine {

// Opens the default audio device (44.1 kHz, 16-bit stereo). Null with `error` set when it cannot,
// or when another backend already holds the mixer. What goes wrong while it plays goes to `warn`.
std::unique_ptr<AudioBackend> OpenSdlMixerBackend(std::string& error, AudioLogSink warn = {});

}  // namespace engine
