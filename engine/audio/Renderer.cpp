/*
 * Turns a Recipe into samples by adding its voices into one zeroed buffer, then applying the
 * recipe's gain and clamping. Within a voice, each event passes through oscillator or noise,
 * low-pass filter, gains and envelope, one sample at a time. A voice's index goes into its noise
 * seed, so moving a noise voice in the list changes how it sounds.
 */
#include "engine/audio/Renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::recipe {
namespace {

// Level of the envelope `t` seconds into an event of `duration` seconds. The release is placed so
// that it ends at the event's end, starting from whatever level attack and decay had reached.
double EnvelopeLevel(const Envelope& env, double t, double duration) {
  // An attack or decay of 0 fails its comparison, so neither division is by zero. With attack
  // 0.01, decay 0.1 and sustain 0.5, the level at 0.06 s is 1 - 0.5 * 0.05 / 0.1 = 0.75.
  auto attackDecay = [&env](double at) {
    if (at < env.attack) return at / env.attack;
    const double intoDecay = at - env.attack;
    if (intoDecay < env.decay) return 1.0 - (1.0 - env.sustain) * intoDecay / env.decay;
    return env.sustain;
  };
  const double releaseStart = std::max(0.0, duration - env.release);
  if (t < releaseStart) return attackDecay(t);
  const double releaseLength = duration - releaseStart;
  return releaseLength > 0.0 ? attackDecay(releaseStart) * (duration - t) / releaseLength : 0.0;
}

double Oscillator(Wave wave, double phase, double duty) {
  switch (wave) {
    case Wave::Sine:
      return std::sin(2.0 * std::numbers::pi * phase);
    case Wave::Square:
      return phase < duty ? 1.0 : -1.0;
    case Wave::Triangle:
      return 4.0 * std::abs(phase - 0.5) - 1.0;
    case Wave::Saw:
      return 2.0 * phase - 1.0;
    case Wave::Noise:
      break;
  }
  return 0.0;
}

// xorshift32, seeded per voice so that layered noise voices differ but every render matches.
class Noise {
 public:
  Noise(std::uint32_t seed, std::size_t voice) {
    std::uint64_t z = (static_cast<std::uint64_t>(seed) << 32) + voice + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    // A xorshift state of 0 would stay 0 for good, so the lowest bit is forced on.
    state_ = static_cast<std::uint32_t>(z ^ (z >> 31)) | 1u;
  }
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_;
};

void RenderVoice(const Voice& voice, std::size_t index, const Recipe& recipe, std::vector<float>& out,
                 const std::stop_token& stop) {
  const double rate = kAudioSampleRate;
  const std::int64_t totalFrames = static_cast<std::int64_t>(out.size()) / recipe.channels;
  // Panning only turns the far side down: pan 0.5 gives left 0.5 and right 1, and the centre
  // leaves both at 1.
  const double leftGain = recipe.channels == 2 ? std::min(1.0, 1.0 - voice.pan) : 1.0;
  const double rightGain = std::min(1.0, 1.0 + voice.pan);
  const double lowpassAlpha = voice.lowpass ? 1.0 - std::exp(-2.0 * std::numbers::pi * *voice.lowpass / rate) : 1.0;
  Noise noise(recipe.seed, index);
  // Filter and noise state carry over from one event to the next, while the phase restarts at 0
  // for each.
  double filtered = 0.0;

  for (const Event& event : voice.events) {
    if (stop.stop_requested()) return;
    const auto first = static_cast<std::int64_t>(std::llround(event.start * rate));
    const auto frames = static_cast<std::int64_t>(std::llround(event.duration * rate));
    const double slide = event.endFrequency / std::max(event.frequency, 1e-9);
    const bool slides = slide != 1.0;  // a held pitch needs no power per sample: most of a song's notes
    const double step = event.frequency / rate;
    double phase = 0.0;
    for (std::int64_t i = 0; i < frames && first + i < totalFrames; ++i) {
      const double t = i / rate;
      double raw;
      if (voice.wave == Wave::Noise) {
        raw = noise.Next();
      } else {
        raw = Oscillator(voice.wave, phase, voice.duty);
        // The slide is even in pitch, not in Hz: from 220 to 880 the ratio is 4, so halfway
        // through the step has doubled, giving 440. Adding up steps keeps the wave unbroken while
        // the pitch moves.
        phase += slides ? step * std::pow(slide, t / event.duration) : step;
        // Keeps the phase in [0, 1), the range Oscillator's shapes are written for.
        phase -= std::floor(phase);
      }
      filtered += lowpassAlpha * (raw - filtered);
      const double value = filtered * voice.gain * event.gain * EnvelopeLevel(voice.envelope, t, event.duration);
      const std::size_t at = static_cast<std::size_t>((first + i) * recipe.channels);
      if (recipe.channels == 2) {
        out[at] += static_cast<float>(value * leftGain);
        out[at + 1] += static_cast<float>(value * rightGain);
      } else {
        out[at] += static_cast<float>(value);
      }
    }
  }
}

}  // namespace

AudioClip Render(const Recipe& recipe, const std::stop_token& stop) {
  AudioClip clip;
  clip.name = recipe.name;
  clip.sampleRate = kAudioSampleRate;
  clip.channels = recipe.channels;
  const auto frames = static_cast<std::size_t>(std::llround(recipe.length * kAudioSampleRate));
  clip.samples.assign(frames * recipe.channels, 0.0f);
  for (std::size_t i = 0; i < recipe.voices.size(); ++i) RenderVoice(recipe.voices[i], i, recipe, clip.samples, stop);
  // Layered voices may add up beyond 1, so clamping waits until the mix is complete.
  for (float& sample : clip.samples) {
    sample = std::clamp(sample * static_cast<float>(recipe.gain), -1.0f, 1.0f);
  }
  return clip;
}

}  // namespace engine::recipe
