/*
 * Keeps the id and own scale of each one-shot it starts, so volume and pause changes can reach
 * sounds already playing. Ended ones are dropped from the list only at the next play.
 */
#include "engine/audio/EffectsSource.h"

#include <algorithm>

namespace engine {

EffectsSource::~EffectsSource() {
  for (const Shot& shot : shots_) backend_.StopOneShot(shot.id);
}

void EffectsSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
  // A sound asked for during a pause is lost, not queued for Resume().
  if (!clip || paused_) return;
  ForgetEnded();
  const float scale = std::max(0.0f, volumeScale);
  // Id 0 means the backend did not start it, so there is nothing to track.
  if (const OneShotId id = backend_.PlayOneShot(std::move(clip), volume_ * scale)) shots_.push_back({id, scale});
}

void EffectsSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  // Rebuilt from the stored scale: source volume 0.5 with scale 0.8 gives 0.4, and repeated
  // changes do not accumulate.
  for (const Shot& shot : shots_) backend_.SetOneShotVolume(shot.id, volume_ * shot.volumeScale);
}

void EffectsSource::Pause() {
  paused_ = true;
  for (const Shot& shot : shots_) backend_.SetOneShotPaused(shot.id, true);
}

void EffectsSource::Resume() {
  paused_ = false;
  for (const Shot& shot : shots_) backend_.SetOneShotPaused(shot.id, false);
}

// Asks the backend for each entry because the list may still hold ended shots.
int EffectsSource::PlayingCount() const {
  return static_cast<int>(std::count_if(shots_.begin(), shots_.end(),
                                        [this](const Shot& shot) { return backend_.IsOneShotActive(shot.id); }));
}

void EffectsSource::ForgetEnded() {
  std::erase_if(shots_, [this](const Shot& shot) { return !backend_.IsOneShotActive(shot.id); });
}

}  // namespace engine
