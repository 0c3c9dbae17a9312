#include "engine/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>


namespace engine {
namespace {

constexpr int kDeviceRate = kAudioSampleRate;
constexpr int kDeviceChannels = 2;
constexpr int kBytesPerFrame = kDeviceChannels * static_cast<int>(sizeof(Sint16));
constexpr int kDeviceBufferFrames = 1024;

// SDL_mixer's state is global: a second backend would share its channels with the first.
std::atomic<bool> gMixerTaken{false};

int ToMixVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// A clip in the device's format, with the mixer chunk over it made when first played as a one-shot.
struct DevicePcm {
  std::vector<Uint8> bytes;
  Mix_Chunk* chunk = nullptr;

  DevicePcm() = default;
  DevicePcm(const DevicePcm&) = delete;
  DevicePcm& operator=(const DevicePcm&) = delete;
  ~DevicePcm() {
    if (chunk) Mix_FreeChunk(chunk);
  }
};

class SdlMixerBackend;

// Plays on its own channel a silent chunk looped forever and writes the clip's samples over it from
// the mixer's effect callback: position, loop, pause and seeking are then exact to the sample. The
// samples are read straight from the clip, so a long song costs no converted copy and no frame
// spent converting it.
class SdlStream final : public AudioStream {
 public:
  SdlStream(SdlMixerBackend& backend, int channel);
  ~SdlStream() override;

  void SetClip(std::shared_ptr<const AudioClip> clip) override;
  void SetVolume(float volume) override {
    std::lock_guard lock(mutex_);
    volume_ = std::clamp(volume, 0.0f, 1.0f);
  }
  void SetLoop(bool loop) override {
    std::lock_guard lock(mutex_);
    cursor_.SetLoop(loop);
  }
  void Play() override {
    std::lock_guard lock(mutex_);
    if (clip_) cursor_.Play();
  }
  void Pause() override {
    std::lock_guard lock(mutex_);
    cursor_.Pause();
  }
  void Resume() override {
    std::lock_guard lock(mutex_);
    cursor_.Resume();
  }
  void Stop() override {
    std::lock_guard lock(mutex_);
    cursor_.Stop();
  }
  PlaybackState State() const override {
    std::lock_guard lock(mutex_);
    return cursor_.State();
  }
  double Position() const override {
    std::lock_guard lock(mutex_);
    return static_cast<double>(cursor_.Position()) / kDeviceRate;
  }
  void Seek(double seconds) override {
    std::lock_guard lock(mutex_);
    cursor_.Seek(std::llround(seconds * kDeviceRate));
  }

 private:
  static void SDLCALL Render(int channel, void* stream, int length, void* self);

  SdlMixerBackend& backend_;
  const int channel_;
  // Shared with the audio thread. Never call into SDL_mixer while holding it: the mixer calls
  // Render with its own lock held.
  mutable std::mutex mutex_;
  std::shared_ptr<const AudioClip> clip_;
  PlaybackCursor cursor_;
  float volume_ = 1.0f;
};

class SdlMixerBackend final : public AudioBackend {
 public:
  explicit SdlMixerBackend(AudioLogSink warn) : warn_(std::move(warn)), silence_(kDeviceBufferFrames * kBytesPerFrame, 0) {
    Mix_AllocateChannels(kMaxOneShots);
    silenceChunk_ = Mix_QuickLoad_RAW(silence_.data(), static_cast<Uint32>(silence_.size()));
  }
  SdlMixerBackend(const SdlMixerBackend&) = delete;
  SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;
  ~SdlMixerBackend() override {
    Mix_HaltChannel(-1);
    oneShots_.clear();
    cache_.clear();
    Mix_FreeChunk(silenceChunk_);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gMixerTaken = false;
  }

  bool IsSilent() const override { return false; }

  void Tick(double) override {
    for (auto it = oneShots_.begin(); it != oneShots_.end();) {
      it = IsOneShotActive(it->first) ? std::next(it) : oneShots_.erase(it);
    }
    // A clip nobody holds any more takes its converted copy with it.
    std::erase_if(cache_,
                  [](const auto& entry) { return entry.second.clip.expired() && entry.second.pcm.use_count() == 1; });
  }

  OneShotId PlayOneShot(std::shared_ptr<const AudioClip> clip, float volume) override {
    if (!clip || clip->samples.empty()) return 0;
    const int channel = FreeOneShotChannel();
    if (channel < 0) return 0;
    std::shared_ptr<DevicePcm> pcm = Convert(clip);
    if (!pcm) return 0;
    if (!pcm->chunk) pcm->chunk = Mix_QuickLoad_RAW(pcm->bytes.data(), static_cast<Uint32>(pcm->bytes.size()));
    if (!pcm->chunk) return 0;
    Mix_Volume(channel, ToMixVolume(volume));
    if (Mix_PlayChannel(channel, pcm->chunk, 0) < 0) return 0;
    const OneShotId id = nextId_++;
    channelOwner_[channel] = id;
    oneShots_[id] = OneShotVoice{channel, std::move(pcm)};
    return id;
  }

  bool IsOneShotActive(OneShotId id) const override {
    auto it = oneShots_.find(id);
    if (it == oneShots_.end()) return false;
    const int channel = it->second.channel;
    return channelOwner_[channel] == id && Mix_Playing(channel) != 0;
  }

  void SetOneShotVolume(OneShotId id, float volume) override {
    if (IsOneShotActive(id)) Mix_Volume(oneShots_.at(id).channel, ToMixVolume(volume));
  }

  void SetOneShotPaused(OneShotId id, bool paused) override {
    if (!IsOneShotActive(id)) return;
    const int channel = oneShots_.at(id).channel;
    paused ? Mix_Pause(channel) : Mix_Resume(channel);
  }

  void StopOneShot(OneShotId id) override {
    if (IsOneShotActive(id)) Mix_HaltChannel(oneShots_.at(id).channel);
    oneShots_.erase(id);
  }

  std::unique_ptr<AudioStream> OpenStream() override {
    auto slot = std::find(streamChannelUsed_.begin(), streamChannelUsed_.end(), false);
    if (slot == streamChannelUsed_.end()) {
      streamChannelUsed_.push_back(false);
      slot = std::prev(streamChannelUsed_.end());
      Mix_AllocateChannels(kMaxOneShots + static_cast<int>(streamChannelUsed_.size()));
    }
    *slot = true;
    const int channel = kMaxOneShots + static_cast<int>(slot - streamChannelUsed_.begin());
    return std::make_unique<SdlStream>(*this, channel);
  }

  void Warn(const std::string& message) const { AudioWarning(warn_, message); }

  // Starts the endless silence a stream writes its clip over.
  void StartStreamChannel(int channel, Mix_EffectFunc_t render, void* stream) {
    Mix_Volume(channel, MIX_MAX_VOLUME);
    if (Mix_PlayChannel(channel, silenceChunk_, -1) < 0 || Mix_RegisterEffect(channel, render, nullptr, stream) == 0) {
      Warn(std::string("Music channel cannot start (") + Mix_GetError() + "); it stays silent");
    }
  }

  void CloseStreamChannel(int channel, Mix_EffectFunc_t render) {
    Mix_UnregisterEffect(channel, render);
    Mix_HaltChannel(channel);
    streamChannelUsed_[channel - kMaxOneShots] = false;
  }

  // The clip in the device's format, converted once per clip while anyone holds it.
  std::shared_ptr<DevicePcm> Convert(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = cache_.find(clip.get()); it != cache_.end() && it->second.clip.lock() == clip) return it->second.pcm;
    auto pcm = std::make_shared<DevicePcm>();
    if (clip->samples.empty()) return pcm;
    const SDL_AudioFormat sourceFormat = AUDIO_F32SYS;
    SDL_AudioCVT cvt;
    if (clip->channels < 1 || clip->channels > 2 ||
        SDL_BuildAudioCVT(&cvt, sourceFormat, static_cast<Uint8>(clip->channels), clip->sampleRate, AUDIO_S16SYS,
                          kDeviceChannels, kDeviceRate) < 0) {
      Warn("Clip '" + clip->name + "' has a format the device cannot play");
      return nullptr;
    }
    const std::size_t sourceBytes = clip->samples.size() * sizeof(float);
    std::vector<Uint8> work(sourceBytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(work.data(), clip->samples.data(), sourceBytes);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(sourceBytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
      Warn("Clip '" + clip->name + "' cannot be converted (" + SDL_GetError() + ")");
      return nullptr;
    }
    const int converted = cvt.needed ? cvt.len_cvt : cvt.len;
    work.resize(static_cast<std::size_t>(converted - converted % kBytesPerFrame));
    pcm->bytes = std::move(work);
    cache_[clip.get()] = CacheEntry{clip, pcm};
    return pcm;
  }

 private:
  struct OneShotVoice {
    int channel = -1;
    std::shared_ptr<DevicePcm> pcm;  // keeps the chunk alive while it sounds
  };
  struct CacheEntry {
    std::weak_ptr<const AudioClip> clip;
    std::shared_ptr<DevicePcm> pcm;
  };

  int FreeOneShotChannel() const {
    for (int channel = 0; channel < kMaxOneShots; ++channel) {
      if (Mix_Playing(channel) == 0) return channel;
    }
    return -1;
  }

  const AudioLogSink warn_;
  std::vector<Uint8> silence_;
  Mix_Chunk* silenceChunk_ = nullptr;
  std::map<OneShotId, OneShotVoice> oneShots_;
  std::array<OneShotId, kMaxOneShots> channelOwner_{};
  OneShotId nextId_ = 1;
  std::vector<bool> streamChannelUsed_;
  std::map<const AudioClip*, CacheEntry> cache_;
};

SdlStream::SdlStream(SdlMixerBackend& backend, int channel) : backend_(backend), channel_(channel) {
  backend_.StartStreamChannel(channel_, &SdlStream::Render, this);
}

SdlStream::~SdlStream() { backend_.CloseStreamChannel(channel_, &SdlStream::Render); }

void SdlStream::SetClip(std::shared_ptr<const AudioClip> clip) {
  if (clip && clip->samples.empty()) clip = nullptr;  // nothing to hear (a clip made for the silent backend)
  if (clip && (clip->sampleRate != kDeviceRate || clip->channels < 1 || clip->channels > 2)) {
    backend_.Warn("Clip '" + clip->name + "' has a format the music channel cannot play");
    clip = nullptr;
  }
  std::lock_guard lock(mutex_);
  clip_.swap(clip);  // the old clip is released after the lock, outside the audio thread's reach
  cursor_.Reset(clip_ ? clip_->Frames() : 0);
}

void SDLCALL SdlStream::Render(int, void* stream, int length, void* self) {
  auto& s = *static_cast<SdlStream*>(self);
  std::lock_guard lock(s.mutex_);
  auto* out = static_cast<Sint16*>(stream);
  const std::int64_t frames = length / kBytesPerFrame;
  std::int64_t written = 0;
  const float scale = s.volume_ * 32767.0f;
  while (written < frames && s.clip_ && s.cursor_.State() == PlaybackState::Playing) {
    const std::int64_t count = std::min(frames - written, s.cursor_.Length() - s.cursor_.Position());
    const int channels = s.clip_->channels;
    const float* source = s.clip_->samples.data() + s.cursor_.Position() * channels;
    for (std::int64_t i = 0; i < count; ++i) {
      const float left = source[i * channels];
      const float right = source[i * channels + channels - 1];  // a mono clip sounds on both sides
      out[(written + i) * kDeviceChannels] = static_cast<Sint16>(std::lround(left * scale));
      out[(written + i) * kDeviceChannels + 1] = static_cast<Sint16>(std::lround(right * scale));
    }
    written += count;
    s.cursor_.Advance(count);  // at the clip's end this wraps or stops even when count is 0
  }
}

}  // namespace

std::unique_ptr<AudioBackend> OpenSdlMixerBackend(std::string& error, AudioLogSink warn) {
  if (gMixerTaken.exchange(true)) {
    error = "the mixer is already in use";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
    error = SDL_GetError();
    gMixerTaken = false;
    return nullptr;
  }
  // No format changes allowed: SDL converts for the hardware, and every clip is prepared for exactly this.
  if (Mix_OpenAudioDevice(kDeviceRate, AUDIO_S16SYS, kDeviceChannels, kDeviceBufferFrames, nullptr, 0) < 0) {
    error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gMixerTaken = false;
    return nullptr;
  }
  // SDL_mixer marks a paused channel with the tick count, so a pause in SDL's first millisecond
  // (tick 0) would be lost.
  while (SDL_GetTicks() == 0) SDL_Delay(1);
  return std::make_unique<SdlMixerBackend>(std::move(warn));
}

}  // namespace engine
