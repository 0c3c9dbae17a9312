#pragma once
// The position and play state of one clip on a stream, in frames. Both backends move it: the silent
// one from its clock, the device one from the audio thread as samples are handed to the mixer.
#include <cstdint>

namespace engine {

enum class PlaybackState { Stopped, Playing, Paused };

class PlaybackCursor {
 public:
  // A new clip: stopped at 0.
  void Reset(std::int64_t lengthFrames);
  // Starts from the current position; on a cursor already playing it starts again from 0.
  void Play();
  void Pause();   // only while playing
  void Resume();  // only while paused
  void Stop();    // back to 0
  void SetLoop(bool loop) { loop_ = loop; }
  void Seek(std::int64_t frame);  // clamped to the clip
  // Moves forward while playing: a looping clip wraps, any other stops at its end and goes back to 0.
  void Advance(std::int64_t frames);

  PlaybackState State() const { return state_; }
  std::int64_t Position() const { return position_; }
  std::int64_t Length() const { return length_; }
  bool Loop() const { return loop_; }

 private:
  PlaybackState state_ = PlaybackState::Stopped;
  std::int64_t position_ = 0;
  std::int64_t length_ = 0;
  bool loop_ = false;
};

}  // namespace engine
