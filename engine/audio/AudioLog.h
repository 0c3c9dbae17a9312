#pragma once
// Warnings of the audio module go through one replaceable sink, so the application can route them
// into its own log without this module depending on it.
#include <functional>
#include <string>

namespace engine {

using AudioLogSink = std::function<void(const std::string&)>;

// An empty sink restores the default, which writes the message and a newline to stderr.
void SetAudioLogSink(AudioLogSink sink);
void AudioWarning(const std::string& message);

}  // namespace engine
