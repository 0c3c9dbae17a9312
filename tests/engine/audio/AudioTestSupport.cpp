/*
 * Builds constant-level clips for the audio tests and finds the content folder, where the
 * environment variable wins over the compiled-in path.
 */
#include "AudioTestSupport.h"

#include <cmath>
#include <cstdlib>


namespace engine::test {

std::shared_ptr<const AudioClip> ConstantClip(double seconds, int channels, const std::string& name) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->channels = channels;
  // Rounding happens before multiplying by the channels, so the clip holds whole frames.
  clip->samples.assign(static_cast<std::size_t>(std::llround(seconds * clip->sampleRate)) * channels, 0.05f);
  return clip;
}

std::filesystem::path ContentDir() {
  if (const char* dir = std::getenv("PELLAVIA_CONTENT_DIR")) return dir;
  return PELLAVIA_SOURCE_CONTENT_DIR;
}

}  // namespace engine::test
