#pragma once
// Music: one clip at a time with a volume, a loop flag, pause and a playback position that can be
// read and set.
#include <memory>

#include "engine/audio/AudioBackend.h"

namespace engine {

class MusicSource {
 public:
  explicit MusicSource(AudioBackend& backend) : stream_(backend.OpenStream()) {}

  // Stops what was playing; the new clip (null for none) waits at 0 for Play().
  void SetClip(std::shared_ptr<const AudioClip> clip);
  const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }

  // 0..1, kept exactly as set so that fades can compare against it.
  void SetVolume(float volume);
  float Volume() const { return volume_; }

  // May change while playing; a clip that loops wraps to 0 at its end, any other stops there.
  void SetLoop(bool loop);
  bool Loop() const { return loop_; }

  // From Time(): 0 after SetClip, Stop or the clip's end; where it was after Pause; or what SetTime
  // put there. On a source already playing, starts the clip again from 0. Nothing without a clip.
  void Play() { stream_->Play(); }
  void Pause() { stream_->Pause(); }
  void UnPause() { stream_->Resume(); }
  void Resume() { UnPause(); }
  void Stop() { stream_->Stop(); }

  bool IsPlaying() const { return stream_->State() == PlaybackState::Playing; }
  bool IsPaused() const { return stream_->State() == PlaybackState::Paused; }

  // Seconds into the clip; SetTime clamps to the clip's length.
  double Time() const { return stream_->Position(); }
  void SetTime(double seconds) { stream_->Seek(seconds); }

 private:
  std::unique_ptr<AudioStream> stream_;
  std::shared_ptr<const AudioClip> clip_;
  float volume_ = 1.0f;
  bool loop_ = false;
};

}  // namespace engine
