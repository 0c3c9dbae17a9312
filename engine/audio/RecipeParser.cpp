/*
 * Turns recipe JSON into a Recipe whose times are in seconds and pitches in Hz, giving up at the
 * first problem. ParseRecipe reads the top-level fields first, because ParseVoice needs the
 * channel count and the default tempo, and then adds one Voice per array entry. ParseVoice hands a
 * voice with notes to ParseScore and any other to ParseSingleEvent; both append to that voice's
 * event list. A path such as voices[0].notes[2] is passed down through the calls so that an error
 * can name its place.
 */
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/audio/Recipe.h"
#include "engine/core/JsonText.h"

namespace engine::recipe {
namespace {

using nlohmann::json;

// Stands in for zero as the lower bound of ranges that exclude it, since Number's bounds are
// inclusive. Number also compares against this exact value to word its message as "above 0".
constexpr double kMinPositive = 1e-6;
constexpr double kMaxFrequency = 20000.0;
constexpr double kMaxGain = 16.0;

// An empty path means the top level and gets no prefix. The noreturn mark lets ParseWave end on a
// failure without a return value.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw RecipeError(where.empty() ? what : where + ": " + what);
}

std::string Field(const std::string& where, const std::string& key) { return where.empty() ? key : where + "." + key; }

// Unknown keys are refused: a misspelt key would otherwise be ignored without a word.
void RequireKeys(const json& object, const std::string& where, std::initializer_list<std::string_view> allowed) {
  // Has to come before the lookups: on an array or a number, find and contains report a key as
  // absent, and defaults would be used.
  if (!object.is_object()) Fail(where, "expected an object");
  for (const auto& [key, value] : object.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) Fail(where, "unknown key '" + key + "'");
  }
}

// A finite number within [low, high]; `fallback` when the key is absent.
double Number(const json& object, const std::string& where, const std::string& key, double fallback, double low,
              double high) {
  auto it = object.find(key);
  // The fallback skips the range check, so a caller can pass a value outside the range to mark an
  // absent key, as ParseRecipe does with a tempo of 0.
  if (it == object.end()) return fallback;
  if (!it->is_number()) Fail(Field(where, key), "expected a number");
  double value = it->get<double>();
  if (!std::isfinite(value) || value < low || value > high) {
    const std::string lowest = low == kMinPositive ? "above 0" : "at least " + json(low).dump();
    Fail(Field(where, key), "must be " + lowest + " and at most " + json(high).dump());
  }
  return value;
}

double RequiredNumber(const json& object, const std::string& where, const std::string& key, double low, double high) {
  if (!object.contains(key)) Fail(where, "missing '" + key + "'");
  // The key is known to be present, so the fallback of 0.0 is never returned, even where it lies
  // below the range.
  return Number(object, where, key, 0.0, low, high);
}

Wave ParseWave(const json& voice, const std::string& where) {
  auto it = voice.find("wave");
  if (it == voice.end()) Fail(where, "missing 'wave'");
  if (!it->is_string()) Fail(Field(where, "wave"), "expected a string");
  const std::string name = it->get<std::string>();
  if (name == "sine") return Wave::Sine;
  if (name == "square") return Wave::Square;
  if (name == "triangle") return Wave::Triangle;
  if (name == "saw") return Wave::Saw;
  if (name == "noise") return Wave::Noise;
  Fail(Field(where, "wave"), "unknown wave '" + name + "' (sine, square, triangle, saw, noise)");
}

// "A4" is 440 Hz; letters C..B, an optional '#' or 'b', an octave 0..9.
double NoteFrequency(const std::string& name, const std::string& where) {
  // Indexed from A, while the values count semitones up from C, where the octave number changes.
  static constexpr int kSemitoneOfLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  std::size_t i = 0;
  if (name.empty() || name[0] < 'A' || name[0] > 'G') Fail(where, "unknown note '" + name + "'");
  int semitone = kSemitoneOfLetter[name[i++] - 'A'];
  if (i < name.size() && (name[i] == '#' || name[i] == 'b')) semitone += name[i++] == '#' ? 1 : -1;
  // Exactly one character must be left, and it must be a digit, so "A", "A#" and "A10" are all
  // refused. The length test comes first and keeps name[i] in bounds.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') Fail(where, "unknown note '" + name + "'");
  // An accidental may step out of the octave: Cb4 gives 60 - 1 = 59, the same as B3. A4 gives 5 *
  // 12 + 9 = 69 and so exactly 440 Hz; C4 gives 60, about 261.6 Hz.
  const int midi = (name[i] - '0' + 1) * 12 + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A pitch given either in Hz under `frequencyKey` or by name under `noteKey`; absent if neither is there.
std::optional<double> Pitch(const json& object, const std::string& where, const std::string& frequencyKey,
                            const std::string& noteKey) {
  const bool hasFrequency = object.contains(frequencyKey);
  const bool hasNote = object.contains(noteKey);
  if (hasFrequency && hasNote) Fail(where, "give '" + frequencyKey + "' or '" + noteKey + "', not both");
  if (hasFrequency) return Number(object, where, frequencyKey, 0.0, kMinPositive, kMaxFrequency);
  if (hasNote) {
    const json& note = object.at(noteKey);
    if (!note.is_string()) Fail(Field(where, noteKey), "expected a note name such as \"A4\"");
    const double frequency = NoteFrequency(note.get<std::string>(), Field(where, noteKey));
    if (frequency > kMaxFrequency) Fail(Field(where, noteKey), "too high");
    return frequency;
  }
  return std::nullopt;
}

// A missing field keeps its default from Envelope, so a recipe may set just one of them. The times
// are not compared with the event's duration here; the renderer shortens a release that is longer
// than its event.
Envelope ParseEnvelope(const json& voice, const std::string& where) {
  Envelope envelope;
  auto it = voice.find("envelope");
  if (it == voice.end()) return envelope;
  const std::string at = Field(where, "envelope");
  RequireKeys(*it, at, {"attack", "decay", "sustain", "release"});
  envelope.attack = Number(*it, at, "attack", envelope.attack, 0.0, kMaxLengthSeconds);
  envelope.decay = Number(*it, at, "decay", envelope.decay, 0.0, kMaxLengthSeconds);
  envelope.sustain = Number(*it, at, "sustain", envelope.sustain, 0.0, 1.0);
  envelope.release = Number(*it, at, "release", envelope.release, 0.0, kMaxLengthSeconds);
  return envelope;
}

// A plain tone (or noise burst): one event from "start" lasting "duration".
void ParseSingleEvent(const json& voice, const std::string& where, Wave wave, Voice& out) {
  Event event;
  event.start = Number(voice, where, "start", 0.0, 0.0, kMaxLengthSeconds);
  event.duration = RequiredNumber(voice, where, "duration", kMinPositive, kMaxLengthSeconds);
  // Both pitches are read before the wave is looked at, so that noise with a pitch is refused
  // instead of the pitch being ignored.
  const auto frequency = Pitch(voice, where, "frequency", "note");
  const auto slideTo = Pitch(voice, where, "slideTo", "slideToNote");
  if (wave == Wave::Noise) {
    if (frequency || slideTo) Fail(where, "noise takes no pitch");
  } else {
    if (!frequency) Fail(where, "missing 'frequency' or 'note'");
    event.frequency = *frequency;
    event.endFrequency = slideTo.value_or(*frequency);
  }
  out.events.push_back(event);
}

// A score: notes and rests in beats at "tempo", played one after the other, "repeat" times.
void ParseScore(const json& voice, const std::string& where, Wave wave, double defaultTempo, Voice& out) {
  if (voice.contains("duration") || voice.contains("frequency") || voice.contains("note") ||
      voice.contains("slideTo") || voice.contains("slideToNote")) {
    Fail(where, "a voice with 'notes' takes its pitch and length from the notes");
  }
  const double tempo = Number(voice, where, "tempo", defaultTempo, kMinPositive, 1000.0);
  // Only the fallback can be 0 here, ParseRecipe's mark for no top-level tempo, as Number refuses
  // a 0 that was given.
  if (tempo <= 0.0) Fail(where, "missing 'tempo' (here or at the top of the recipe)");
  const double gate = Number(voice, where, "gate", 1.0, kMinPositive, 1.0);
  const double repeat = Number(voice, where, "repeat", 1.0, 1.0, 256.0);
  if (repeat != std::floor(repeat)) Fail(Field(where, "repeat"), "expected a whole number");
  const double secondsPerBeat = 60.0 / tempo;

  const json& notes = voice.at("notes");
  const std::string notesAt = Field(where, "notes");
  if (!notes.is_array() || notes.empty()) Fail(notesAt, "expected a non-empty array");

  std::vector<Event> pattern;
  double beat = 0.0;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const std::string at = notesAt + "[" + std::to_string(i) + "]";
    const json& note = notes[i];
    // A rest only moves the beat on and adds no event. No other key is allowed beside it, so a
    // rest with a pitch or a gain is an error.
    if (note.is_object() && note.contains("rest")) {
      RequireKeys(note, at, {"rest"});
      beat += RequiredNumber(note, at, "rest", kMinPositive, 1e4);
      continue;
    }
    RequireKeys(note, at, {"beats", "note", "frequency", "slideTo", "slideToNote", "gain"});
    const double beats = RequiredNumber(note, at, "beats", kMinPositive, 1e4);
    Event event;
    event.start = beat * secondsPerBeat;
    // The gate shortens the sound but not the beat: at tempo 120 with gate 0.8, a one-beat note
    // sounds for 0.4 s and the next one starts after 0.5 s.
    event.duration = beats * gate * secondsPerBeat;
    event.gain = Number(note, at, "gain", 1.0, 0.0, kMaxGain);
    const auto frequency = Pitch(note, at, "frequency", "note");
    const auto slideTo = Pitch(note, at, "slideTo", "slideToNote");
    if (wave == Wave::Noise) {
      if (frequency || slideTo) Fail(at, "noise takes no pitch");
    } else {
      if (!frequency) Fail(at, "missing 'note' or 'frequency' (use {\"rest\": beats} for a rest)");
      event.frequency = *frequency;
      event.endFrequency = slideTo.value_or(*frequency);
    }
    pattern.push_back(event);
    beat += beats;
  }

  const double start = Number(voice, where, "start", 0.0, 0.0, kMaxLengthSeconds);
  const double patternSeconds = beat * secondsPerBeat;
  // Checked before the copies are made, so an overlong score fails without first building up to
  // 256 rounds of events. Closing rests count here, though not towards the default clip length,
  // which follows the last event's end.
  if (start + patternSeconds * repeat > kMaxLengthSeconds) Fail(where, "the score is too long");
  for (int r = 0; r < static_cast<int>(repeat); ++r) {
    // Copied by value so that each round shifts the untouched pattern: with start 1 and a 2 s
    // pattern, a note at 0 lands at 1, 3 and 5 s.
    for (Event event : pattern) {
      event.start += start + r * patternSeconds;
      out.events.push_back(event);
    }
  }
}

Voice ParseVoice(const json& voice, const std::string& where, double defaultTempo, int channels) {
  RequireKeys(voice, where,
              {"wave", "frequency", "note", "slideTo", "slideToNote", "start", "duration", "gain", "pan", "duty",
               "lowpass", "envelope", "notes", "tempo", "gate", "repeat"});
  Voice out;
  out.wave = ParseWave(voice, where);
  out.gain = Number(voice, where, "gain", 1.0, 0.0, kMaxGain);
  out.pan = Number(voice, where, "pan", 0.0, -1.0, 1.0);
  if (channels == 1 && out.pan != 0.0) Fail(Field(where, "pan"), "needs \"channels\": 2");
  out.duty = Number(voice, where, "duty", 0.5, 0.01, 0.99);
  // Tests for the key, not the value, so a duty equal to the default is refused on other waves
  // too.
  if (voice.contains("duty") && out.wave != Wave::Square) Fail(Field(where, "duty"), "only for square waves");
  // Stays empty when the key is absent, which the renderer takes as no filtering.
  if (voice.contains("lowpass")) out.lowpass = Number(voice, where, "lowpass", 0.0, 1.0, kMaxFrequency);
  out.envelope = ParseEnvelope(voice, where);
  if (voice.contains("notes")) {
    ParseScore(voice, where, out.wave, defaultTempo, out);
  } else {
    // RequireKeys accepts the score keys for any voice, so a plain tone has to turn them down
    // here, as ParseScore does with the plain tone's keys.
    for (const char* key : {"tempo", "gate", "repeat"}) {
      if (voice.contains(key)) Fail(Field(where, key), "only for a voice with 'notes'");
    }
    ParseSingleEvent(voice, where, out.wave, out);
  }
  return out;
}

}  // namespace

Recipe ParseRecipe(std::string_view jsonText, const std::string& defaultName) {
  auto parsed = engine::jsontext::Parse(jsonText);
  if (!parsed) Fail("", parsed.error());
  json root = std::move(parsed.value());
  RequireKeys(root, "", {"name", "channels", "gain", "seed", "length", "tempo", "voices"});

  Recipe recipe;
  recipe.name = defaultName;
  if (auto it = root.find("name"); it != root.end()) {
    if (!it->is_string() || it->get<std::string>().empty()) Fail("name", "expected a non-empty string");
    recipe.name = it->get<std::string>();
  }
  const double channels = Number(root, "", "channels", 1.0, 1.0, 2.0);
  // The range alone would let 1.5 through, and the cast below would cut it to 1.
  if (channels != 1.0 && channels != 2.0) Fail("channels", "must be 1 or 2");
  recipe.channels = static_cast<int>(channels);
  recipe.gain = Number(root, "", "gain", 1.0, 0.0, kMaxGain);
  if (auto it = root.find("seed"); it != root.end()) {
    // Not read through Number: the JSON parser stores only whole numbers without a sign as
    // unsigned, so -1, 1.5 and 2.0 all fail. Comparing in 64 bits refuses 4294967296 before the
    // narrowing below could wrap it to 0.
    if (!it->is_number_unsigned() || it->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
      Fail("seed", "expected a whole number from 0 to 4294967295");
    }
    recipe.seed = it->get<std::uint32_t>();
  }
  const double tempo = Number(root, "", "tempo", 0.0, kMinPositive, 1000.0);

  auto voices = root.find("voices");
  if (voices == root.end() || !voices->is_array() || voices->empty()) Fail("voices", "expected a non-empty array");
  double end = 0.0;
  for (std::size_t i = 0; i < voices->size(); ++i) {
    recipe.voices.push_back(ParseVoice((*voices)[i], "voices[" + std::to_string(i) + "]", tempo, recipe.channels));
    // Voices sound together, so the latest end counts, not the sum of their lengths.
    for (const Event& event : recipe.voices.back().events) end = std::max(end, event.start + event.duration);
  }
  // Needed for plain tones: start and duration are each limited to 120 s, yet together they could
  // reach 240 s.
  if (end > kMaxLengthSeconds) Fail("voices", "the sound is longer than the limit");
  // A given length may be shorter than the voices, which are then cut off, or longer, which leaves
  // silence at the end.
  recipe.length = Number(root, "", "length", end, kMinPositive, kMaxLengthSeconds);
  return recipe;
}

}  // namespace engine::recipe
