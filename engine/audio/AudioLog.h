#pragma once
// Where the audio module's warnings go: every backend, clip maker and module is handed a sink of
// its own, so the application routes them into its log without this module depending on it.
#include <functional>
#include <string>

namespace engine {

using AudioLogSink = std::function<void(const std::string&)>;

// Hands the message to the sink; an empty sink writes it and a newline to stderr.
void AudioWarning(const AudioLogSink& sink, const std::string& message);

}  // namespace engine
