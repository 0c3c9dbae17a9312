#pragma once
// Sound effects: any number of one-shots at once, each at its own volume scale, under one source
// volume and one pause switch.
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class EffectsSource {
 public:
  explicit EffectsSource(AudioBackend& backend) : backend_(backend) {}
  EffectsSource(const EffectsSource&) = delete;
  EffectsSource& operator=(const EffectsSource&) = delete;
  ~EffectsSource();  // stops its one-shots

  // The whole clip once at Volume() * volumeScale. A null clip, or a paused source, plays nothing.
  void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);

  // 0..1; applies at once to the one-shots already sounding.
  void SetVolume(float volume);
  float Volume() const { return volume_; }

  // Holds every one-shot where it is; Resume lets them finish.
  void Pause();
  void Resume();
  bool IsPaused() const { return paused_; }

  // One-shots started here that have not reached their end (paused ones count).
  int PlayingCount() const;

 private:
  struct Shot {
    OneShotId id;
    float volumeScale;
  };
  void ForgetEnded();

  AudioBackend& backend_;
  std::vector<Shot> shots_;
  float volume_ = 1.0f;
  bool paused_ = false;
};

}  // namespace engine
