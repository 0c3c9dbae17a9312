#pragma once
// Joins audio to the frame loop: the device backend in a window, the silent one headless (same
// timing, driven by the frame clock), and clips rendered from content/sounds on first use.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/EngineModule.h"

namespace engine {

class AudioModule : public EngineModule {
 public:
  explicit AudioModule(AudioOutput output);
  void EndFrame() override;
  AudioBackend& backend() { return *backend_; }
  // The clip of content/sounds/<name>.json, rendered once; null (with a warning) when it cannot be made.
  std::shared_ptr<const AudioClip> Clip(const std::string& name);
  // The running game's audio, or null when the module is not installed.
  static AudioModule* Current();

 private:
  std::unique_ptr<AudioBackend> backend_;
  std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

}  // namespace engine
