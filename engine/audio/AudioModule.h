#pragma once
// Joins audio to the frame loop: the device backend in a window, the silent one headless (same
// timing, driven by the frame clock), and clips made from content/sounds. Short clips are made on
// first use; long ones (songs) are requested and made on a worker thread, through the disk cache.
// For the silent backend a clip is only measured, never rendered: it plays and ends as the rendered
// one would, at once and the same in every run.
#include <map>
#include <set>
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"
#include "engine/audio/ClipLoader.h"
#include "engine/core/EngineModule.h"

namespace engine {

class AudioModule : public EngineModule {
 public:
  // `cacheDir`: where rendered clips are kept between runs; empty for no disk cache.
  explicit AudioModule(AudioOutput output, std::string cacheDir = DefaultAudioCacheDir());
  void EndFrame() override;
  AudioBackend& backend() { return *backend_; }

  // The clip of content/sounds/<name>.json, made once on this thread and kept; null (with a
  // warning) when it cannot be made. For effects: they are short.
  std::shared_ptr<const AudioClip> Clip(const std::string& name);
  // The same clip made off the main thread; kept only while someone holds the request or the clip,
  // so that songs not playing take no memory. Asking again while it is held gives the same request.
  std::shared_ptr<ClipRequest> RequestClip(const std::string& name);

  // Requests being worked on (the benchmark waits on it).
  int PendingClips() const { return loader_.Pending(); }

  // The running game's audio, or null when the module is not installed.
  static AudioModule* Current();

 private:
  std::shared_ptr<const AudioClip> Measure(const std::string& name);

  // Into the engine's log: this module's warnings and its backend's.
  const AudioLogSink warn_;
  std::unique_ptr<AudioBackend> backend_;
  ClipLoader loader_;
  std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
  std::map<std::string, std::weak_ptr<ClipRequest>> requests_;
  std::set<std::string> failed_;  // requested clips that could not be made
};

}  // namespace engine
