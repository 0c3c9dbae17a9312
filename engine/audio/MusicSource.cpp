/*
 * Keeps its own copies of the clip, the clamped volume and the loop flag for the getters, and
 * passes each on to the stream.
 */
#include "engine/audio/MusicSource.h"

#include <algorithm>

namespace engine {

void MusicSource::SetClip(std::shared_ptr<const AudioClip> clip) {
  clip_ = std::move(clip);
  stream_->SetClip(clip_);
}

void MusicSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  stream_->SetVolume(volume_);
}

void MusicSource::SetLoop(bool loop) {
  loop_ = loop;
  stream_->SetLoop(loop);
}

}  // namespace engine
