/*
 * Calls the sink on the caller's own thread, before returning to the caller.
 */
#include "engine/audio/AudioLog.h"

#include <cstdio>

namespace engine {

void AudioWarning(const AudioLogSink& sink, const std::string& message) {
  if (sink) {
    sink(message);
  } else {
    std::fprintf(stderr, "audio: %s\n", message.c_str());
  }
}

}  // namespace engine
