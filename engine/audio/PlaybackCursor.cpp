/*
 * Tracks where a clip is and whether it plays: Reset sets the length, and Advance moves the
 * position only while playing.
 */
#include "engine/audio/PlaybackCursor.h"

#include <algorithm>

namespace engine {

void PlaybackCursor::Reset(std::int64_t lengthFrames) {
  length_ = std::max<std::int64_t>(0, lengthFrames);
  Stop();
}

void PlaybackCursor::Play() {
  if (state_ == PlaybackState::Playing) position_ = 0;
  state_ = PlaybackState::Playing;
}

void PlaybackCursor::Pause() {
  if (state_ == PlaybackState::Playing) state_ = PlaybackState::Paused;
}

void PlaybackCursor::Resume() {
  if (state_ == PlaybackState::Paused) state_ = PlaybackState::Playing;
}

void PlaybackCursor::Stop() {
  state_ = PlaybackState::Stopped;
  position_ = 0;
}

void PlaybackCursor::Seek(std::int64_t frame) { position_ = std::clamp<std::int64_t>(frame, 0, length_); }

void PlaybackCursor::Advance(std::int64_t frames) {
  if (state_ != PlaybackState::Playing) return;
  position_ += std::max<std::int64_t>(0, frames);
  // Seek can leave the position exactly at the end, so even an advance of 0 wraps or stops here.
  if (position_ < length_) return;
  if (loop_ && length_ > 0) {
    // At length 100, moving 25 frames from 90 lands on 15.
    position_ %= length_;
  } else {
    Stop();
  }
}

}  // namespace engine
