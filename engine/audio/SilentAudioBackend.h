#pragma once
// Plays nothing but keeps time like a device would: one-shots end after their length and streams
// advance, wrap and end with the time the backend is ticked with.
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SilentAudioBackend final : public AudioBackend {
 public:
  SilentAudioBackend() = default;
  SilentAudioBackend(const SilentAudioBackend&) = delete;
  SilentAudioBackend& operator=(const SilentAudioBackend&) = delete;
  ~SilentAudioBackend() override;

  bool IsSilent() const override { return true; }
  void Tick(double realDeltaSeconds) override;

  OneShotId PlayOneShot(std::shared_ptr<const AudioClip> clip, float volume) override;
  bool IsOneShotActive(OneShotId id) const override;
  void SetOneShotVolume(OneShotId id, float volume) override;
  void SetOneShotPaused(OneShotId id, bool paused) override;
  void StopOneShot(OneShotId id) override;

  std::unique_ptr<AudioStream> OpenStream() override;

  // The volume a one-shot would sound at (0 once it has ended), for checking what sources ask for.
  float OneShotVolume(OneShotId id) const;
  // How many one-shots of the clip of that name have started (a count per name, so it stays small
  // however long the run).
  int StartedCount(const std::string& clipName) const;
  // The volume the last one-shot of that clip started at (0 when none has).
  float LastStartedVolume(const std::string& clipName) const;

  class Stream;

 private:
  struct OneShot {
    double remainingSeconds = 0.0;
    float volume = 0.0f;
    bool paused = false;
  };
  std::map<OneShotId, OneShot> oneShots_;
  struct Started {
    int count = 0;
    float lastVolume = 0.0f;
  };
  std::map<std::string, Started> startedByName_;
  OneShotId nextId_ = 1;
  std::vector<Stream*> streams_;
};

}  // namespace engine
