#pragma once
// What the sources play through: fire-and-forget one-shots and positioned streams. The backend
// must outlive every source and stream made on it.
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"
#include "engine/audio/PlaybackCursor.h"

namespace engine {

// One-shots sounding at once per backend; a further one-shot is dropped until one ends.
inline constexpr int kMaxOneShots = 32;

using OneShotId = std::uint64_t;  // 0 names no one-shot

// One clip at a time with a position, a loop flag and a volume: what a music source plays on.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // Stops the clip before; the new one (null for none) waits stopped at 0.
  virtual void SetClip(std::shared_ptr<const AudioClip> clip) = 0;
  virtual void SetVolume(float volume) = 0;  // 0..1
  virtual void SetLoop(bool loop) = 0;
  virtual void Play() = 0;  // see PlaybackCursor::Play
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Stop() = 0;
  virtual PlaybackState State() const = 0;
  virtual double Position() const = 0;  // seconds
  virtual void Seek(double seconds) = 0;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // True when nothing reaches a speaker (headless runs, or no device could be opened).
  virtual bool IsSilent() const = 0;
  // Once per frame with the real (unscaled) time since the last frame.
  virtual void Tick(double realDeltaSeconds) = 0;

  // Starts the whole clip at `volume` (0..1); 0 when it cannot sound (no clip, an empty one, all
  // voices busy).
  virtual OneShotId PlayOneShot(std::shared_ptr<const AudioClip> clip, float volume) = 0;
  // Playing or paused, not yet at its end.
  virtual bool IsOneShotActive(OneShotId id) const = 0;
  virtual void SetOneShotVolume(OneShotId id, float volume) = 0;
  virtual void SetOneShotPaused(OneShotId id, bool paused) = 0;
  virtual void StopOneShot(OneShotId id) = 0;

  virtual std::unique_ptr<AudioStream> OpenStream() = 0;
};

enum class AudioOutput { Device, Silent };

// Device: the SDL2_mixer backend, or the silent one with a warning when the device cannot be opened.
// Warnings, then and later, go to `warn`.
std::unique_ptr<AudioBackend> CreateAudioBackend(AudioOutput output, const AudioLogSink& warn = {});

}  // namespace engine
