/*
 * Holds the sink in a function-local static, built on first use, so a warning raised during static
 * initialisation still finds it constructed.
 */
#include "engine/audio/AudioLog.h"

#include <cstdio>
#include <utility>

namespace engine {
namespace {

AudioLogSink& Sink() {
  static AudioLogSink sink;
  return sink;
}

}  // namespace

void SetAudioLogSink(AudioLogSink sink) { Sink() = std::move(sink); }

void AudioWarning(const std::string& message) {
  if (Sink()) {
    Sink()(message);
  } else {
    std::fprintf(stderr, "audio: %s\n", message.c_str());
  }
}

}  // namespace engine
