/*
 * Simulates playback by arithmetic alone: one-shots are countdowns in seconds, streams are frame
 * cursors, and Tick moves both by the same clamped delta. OpenStream hands out a Stream that
 * enters itself in streams_ and leaves it on destruction, so Tick reaches the living streams
 * without owning them. Start counts and start volumes are kept apart from the running one-shots,
 * so they can still be asked for after a sound has ended.
 */
#include "engine/audio/SilentAudioBackend.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Time below a microsecond is rounding, not sound still to come.
constexpr double kTimeEpsilon = 1e-6;

class SilentAudioBackend::Stream final : public AudioStream {
 public:
  // The backend holds a raw pointer to the stream and the stream a reference back, so the backend
  // must outlive its streams: the destructor still reaches into streams_.
  explicit Stream(SilentAudioBackend& backend) : backend_(backend) { backend_.streams_.push_back(this); }
  ~Stream() override { std::erase(backend_.streams_, this); }

  void SetClip(std::shared_ptr<const AudioClip> clip) override {
    clip_ = std::move(clip);
    cursor_.Reset(clip_ ? clip_->Frames() : 0);
    // The carried fraction is counted in frames of the old clip's sample rate and means nothing in
    // the new one.
    pendingFrames_ = 0.0;
  }
  void SetVolume(float) override {}
  void SetLoop(bool loop) override { cursor_.SetLoop(loop); }
  void Play() override {
    if (clip_) cursor_.Play();
  }
  void Pause() override { cursor_.Pause(); }
  void Resume() override { cursor_.Resume(); }
  void Stop() override { cursor_.Stop(); }
  PlaybackState State() const override { return cursor_.State(); }
  double Position() const override { return clip_ ? static_cast<double>(cursor_.Position()) / clip_->sampleRate : 0.0; }
  void Seek(double seconds) override {
    if (!clip_) return;
    cursor_.Seek(std::llround(seconds * clip_->sampleRate));
    pendingFrames_ = 0.0;
  }

  // Whole frames only, the remainder carried, so that many small ticks add up exactly.
  void Advance(double seconds) {
    if (!clip_ || cursor_.State() != PlaybackState::Playing) return;
    pendingFrames_ += seconds * clip_->sampleRate;
    // At 44100 Hz a 1 ms tick is 44.1 frames: 44 are played and 0.1 is carried. By the tenth tick
    // the carry makes 45, which may come out as 44.9999999; the epsilon, here in frames, lets it
    // still count as 45.
    const double whole = std::floor(pendingFrames_ + kTimeEpsilon);
    // Rounding up by the epsilon can leave a tiny negative remainder, hence the floor at zero.
    pendingFrames_ = std::max(0.0, pendingFrames_ - whole);
    cursor_.Advance(static_cast<std::int64_t>(whole));
  }

 private:
  SilentAudioBackend& backend_;
  std::shared_ptr<const AudioClip> clip_;
  PlaybackCursor cursor_;
  double pendingFrames_ = 0.0;
};

SilentAudioBackend::~SilentAudioBackend() = default;

void SilentAudioBackend::Tick(double realDeltaSeconds) {
  const double dt = std::max(0.0, realDeltaSeconds);
  for (auto it = oneShots_.begin(); it != oneShots_.end();) {
    if (!it->second.paused) it->second.remainingSeconds -= dt;
    // A 0.5 s one-shot ticked by 0.2 s goes to 0.3, 0.1, then -0.1 and is removed in the third
    // tick. Erasing yields the next iterator, so the loop never steps from a removed entry.
    it = it->second.remainingSeconds <= kTimeEpsilon ? oneShots_.erase(it) : std::next(it);
  }
  for (Stream* stream : streams_) stream->Advance(dt);
}

OneShotId SilentAudioBackend::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volume) {
  // Ids start at 1, so 0 can stand for "not started". Paused one-shots stay in the map and count
  // towards the limit; a refused start leaves the counts untouched.
  if (!clip || clip->Frames() == 0 || oneShots_.size() >= kMaxOneShots) return 0;
  const OneShotId id = nextId_++;
  const float level = std::clamp(volume, 0.0f, 1.0f);
  Started& started = startedByName_[clip->name];
  ++started.count;
  started.lastVolume = level;
  oneShots_[id] = OneShot{clip->LengthSeconds(), level, false};
  return id;
}

int SilentAudioBackend::StartedCount(const std::string& clipName) const {
  auto it = startedByName_.find(clipName);
  return it != startedByName_.end() ? it->second.count : 0;
}

float SilentAudioBackend::LastStartedVolume(const std::string& clipName) const {
  auto it = startedByName_.find(clipName);
  return it != startedByName_.end() ? it->second.lastVolume : 0.0f;
}

bool SilentAudioBackend::IsOneShotActive(OneShotId id) const { return oneShots_.contains(id); }

void SilentAudioBackend::SetOneShotVolume(OneShotId id, float volume) {
  if (auto it = oneShots_.find(id); it != oneShots_.end()) it->second.volume = std::clamp(volume, 0.0f, 1.0f);
}

float SilentAudioBackend::OneShotVolume(OneShotId id) const {
  auto it = oneShots_.find(id);
  return it != oneShots_.end() ? it->second.volume : 0.0f;
}

void SilentAudioBackend::SetOneShotPaused(OneShotId id, bool paused) {
  if (auto it = oneShots_.find(id); it != oneShots_.end()) it->second.paused = paused;
}

void SilentAudioBackend::StopOneShot(OneShotId id) { oneShots_.erase(id); }

std::unique_ptr<AudioStream> SilentAudioBackend::OpenStream() { return std::make_unique<Stream>(*this); }

}  // namespace engine
