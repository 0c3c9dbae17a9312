/*
 * Renders JSON sound recipes into clips and judges them by their samples: rising zero crossings
 * give the pitch, and magnitudes at chosen times give envelopes, scores and mixing. Invalid
 * recipes must give a null clip and a single warning that names the file. Tests that need real
 * files use a fixture with its own temp folder, and one of them starts an engine to see where
 * warnings go. The last tests hold the shipped effects and songs to limits on length, level and
 * content.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "AudioTestSupport.h"
#include "engine/audio/AudioLog.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/Recipe.h"
#include "engine/audio/Synth.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using test::CapturedWarnings;

// Renders from memory. The name stands in for a file path: warnings quote it, and its stem becomes
// the clip's name when the recipe gives none.
std::shared_ptr<const AudioClip> Render(const std::string& json, const std::string& name = "recipe.json",
                                        const AudioLogSink& warn = {}) {
  return Synth::RenderText(json, name, warn);
}

// Sign changes from negative to non-negative: a tone's cycles.
int RisingZeroCrossings(const AudioClip& clip, std::int64_t from, std::int64_t to) {
  int count = 0;
  // Starts at 1 at the earliest because each step looks at the sample before. The end is exclusive
  // and may not pass the last sample. Samples are indexed as frames, so the count is meaningful
  // for mono clips only.
  for (std::int64_t i = std::max<std::int64_t>(from, 1); i < to; ++i) {
    if (clip.samples[i - 1] < 0.0f && clip.samples[i] >= 0.0f) ++count;
  }
  return count;
}

// Looks at the samples of all channels together and gives 0 for an empty clip.
float Peak(const AudioClip& clip) {
  float peak = 0.0f;
  for (float s : clip.samples) peak = std::max(peak, std::abs(s));
  return peak;
}

TEST(Synth, ToneHasTheDurationAndPitchAsked) {
  auto clip = Render(R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 1.0}]})", "sounds/beep.json");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name, "beep");
  EXPECT_EQ(clip->sampleRate, 44100);
  EXPECT_EQ(clip->channels, 1);
  EXPECT_EQ(clip->Frames(), 44100);
  EXPECT_DOUBLE_EQ(clip->LengthSeconds(), 1.0);
  // One crossing of slack, because a cycle that begins at the very first sample has no negative
  // sample before it and is not counted.
  EXPECT_NEAR(RisingZeroCrossings(*clip, 0, clip->Frames()), 440, 1);
}

TEST(Synth, NoteNamesGiveEqualTemperedPitches) {
  struct Case {
    const char* note;
    double hertz;
  };
  for (const Case& c :
       {Case{"A4", 440.0}, Case{"A3", 220.0}, Case{"C5", 523.25}, Case{"F#5", 739.99}, Case{"Bb2", 116.54}}) {
    // A saw crosses zero upwards once per cycle, so crossings can be counted as cycles here too.
    auto clip = Render(std::string(R"({"voices": [{"wave": "saw", "duration": 2.0, "note": ")") + c.note + "\"}]}");
    ASSERT_TRUE(clip) << c.note;
    // The clip lasts two seconds, so halving the count gives hertz in steps of a half: Bb2 has
    // about 233 crossings, which gives 116.5.
    EXPECT_NEAR(RisingZeroCrossings(*clip, 0, clip->Frames()) / 2.0, c.hertz, 1.0) << c.note;
  }
}

TEST(Synth, PitchSlideMovesFromStartToEndFrequency) {
  auto clip = Render(R"({"voices": [{"wave": "sine", "frequency": 200, "slideTo": 800, "duration": 1.0}]})");
  ASSERT_TRUE(clip);
  // A tenth of a second, so ten times a count is the average pitch in hertz. The expected counts
  // fit a slide in equal ratios: 200 to 800 Hz is a factor of 4, or about 1.15 per tenth. That
  // gives 200 to 230 Hz in the first tenth, about 21 cycles, and 696 to 800 Hz in the last, about
  // 75.
  const std::int64_t tenth = 4410;
  EXPECT_NEAR(RisingZeroCrossings(*clip, 0, tenth), 21, 3);                                // ~200-230 Hz
  EXPECT_NEAR(RisingZeroCrossings(*clip, clip->Frames() - tenth, clip->Frames()), 75, 3);  // ~700-800 Hz
}

TEST(Synth, SquareDutySetsTheShareOfTimeHigh) {
  // Attack and release are zero so that no fade changes which samples count as high. One cycle is
  // 441 samples, of which about 110 should be above zero.
  auto clip = Render(R"({"voices": [{"wave": "square", "frequency": 100, "duty": 0.25, "duration": 1.0,
                         "envelope": {"attack": 0, "release": 0}}]})");
  ASSERT_TRUE(clip);
  const auto high = std::count_if(clip->samples.begin(), clip->samples.end(), [](float s) { return s > 0.0f; });
  EXPECT_NEAR(static_cast<double>(high) / clip->Frames(), 0.25, 0.01);
}

TEST(Synth, EnvelopeRisesDecaysToSustainAndEndsAtZero) {
  // A square at full level shows the envelope directly as the magnitude of each sample.
  auto clip = Render(R"({"voices": [{"wave": "square", "frequency": 50, "duration": 1.0,
                         "envelope": {"attack": 0.1, "decay": 0.1, "sustain": 0.5, "release": 0.2}}]})");
  ASSERT_TRUE(clip);
  // Taking the magnitude removes the square's sign and leaves the envelope. The index is the time
  // multiplied by the sample rate, which works because the clip is mono.
  auto level = [&](double seconds) { return std::abs(clip->samples[static_cast<std::size_t>(seconds * 44100)]); };
  EXPECT_NEAR(level(0.0), 0.0, 1e-6);
  // The attack climbs from 0 to 1 in 0.1 s, so half-way it is at 0.5. The decay falls from 1 to
  // 0.5 by 0.2 s and passes 0.75 at 0.15 s. The sustain holds 0.5 until 0.8 s, and the 0.2 s
  // release is half done at 0.9 s, at 0.25.
  EXPECT_NEAR(level(0.05), 0.5, 0.01);
  EXPECT_NEAR(level(0.1), 1.0, 0.01);
  EXPECT_NEAR(level(0.15), 0.75, 0.01);
  EXPECT_NEAR(level(0.5), 0.5, 0.01);
  EXPECT_NEAR(level(0.9), 0.25, 0.01);
  EXPECT_LT(std::abs(clip->samples.back()), 1e-3);
}

TEST(Synth, ReleaseStillEndsAtZeroWhenTheSoundIsShorterThanItsEnvelope) {
  // Attack and release need 0.07 s together but the sound has 0.05 s. The release keeps its full
  // 0.03 s and cuts the attack short, starting from the level reached so far, so full level is
  // never heard.
  auto clip = Render(R"({"voices": [{"wave": "square", "frequency": 50, "duration": 0.05,
                         "envelope": {"attack": 0.04, "release": 0.03}}]})");
  ASSERT_TRUE(clip);
  EXPECT_NEAR(Peak(*clip), 0.5, 0.02);  // the release began at 0.02 s, half-way up the attack
  EXPECT_LT(std::abs(clip->samples.back()), 1e-3);
}

TEST(Synth, ScoreLaysOutNotesAndRestsInBeats) {
  // 120 beats per minute: half a second per beat.
  auto clip = Render(R"({"tempo": 120, "voices": [{"wave": "square",
                           "envelope": {"attack": 0, "release": 0},
                           "notes": [{"note": "A4", "beats": 1}, {"rest": 1}, {"frequency": 880, "beats": 2, "gain": 0.5}]}]})");
  ASSERT_TRUE(clip);
  // One beat, one beat of rest and two beats make four beats, or 2 s.
  EXPECT_EQ(clip->Frames(), 2 * 44100);
  auto level = [&](double seconds) { return std::abs(clip->samples[static_cast<std::size_t>(seconds * 44100)]); };
  // The first note fills 0 to 0.5 s, the rest 0.5 to 1 s and the last note 1 to 2 s, so each time
  // checked lies in the middle of its event. The last note's own gain halves its level.
  EXPECT_FLOAT_EQ(level(0.25), 1.0f);
  EXPECT_FLOAT_EQ(level(0.75), 0.0f);
  EXPECT_FLOAT_EQ(level(1.5), 0.5f);
  // Half a second of 440 Hz has 220 cycles, and the last full second of 880 Hz has 880.
  EXPECT_NEAR(RisingZeroCrossings(*clip, 0, 22050), 220, 1);
  EXPECT_NEAR(RisingZeroCrossings(*clip, 44100, 88200), 880, 1);
}

TEST(Synth, ScoreGateAndRepeat) {
  // The tempo is set on the voice here, not at the top level. At 60 beats per minute a beat lasts
  // 1 s, and a gate of 0.5 lets the note sound for the first half of it.
  auto clip = Render(R"({"voices": [{"wave": "square", "tempo": 60, "gate": 0.5, "repeat": 3,
                           "envelope": {"attack": 0, "release": 0}, "notes": [{"note": "A4", "beats": 1}]}]})");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Frames(), static_cast<std::int64_t>(2.5 * 44100));  // the last note's gate ends the clip
  auto level = [&](double seconds) { return std::abs(clip->samples[static_cast<std::size_t>(seconds * 44100)]); };
  // The three passes start at 0, 1 and 2 s, so these times fall within the sounding halves and the
  // next ones within the gaps.
  for (double sounding : {0.25, 1.25, 2.25}) EXPECT_FLOAT_EQ(level(sounding), 1.0f) << sounding;
  for (double silent : {0.75, 1.75}) EXPECT_FLOAT_EQ(level(silent), 0.0f) << silent;
}

TEST(Synth, ExplicitLengthCutsOrPadsTheClip) {
  auto longer = Render(R"({"length": 0.5, "voices": [{"wave": "sine", "frequency": 440, "duration": 0.1}]})");
  auto shorter = Render(R"({"length": 0.05, "voices": [{"wave": "sine", "frequency": 440, "duration": 0.1}]})");
  ASSERT_TRUE(longer && shorter);
  EXPECT_EQ(longer->Frames(), 22050);
  // The padding must be exact zeros, not merely quiet.
  EXPECT_EQ(longer->samples.back(), 0.0f);
  EXPECT_EQ(shorter->Frames(), 2205);
}

TEST(Synth, LayersAreMixedAndTheMixIsClipped) {
  // Two equal squares run in phase, so their levels simply add: 0.25 + 0.25 gives 0.5. In the loud
  // recipe 1 + 1 is doubled by the top-level gain to 4 and has to be clipped to 1.
  auto quiet = Render(R"({"voices": [{"wave": "square", "frequency": 100, "duration": 0.1, "gain": 0.25},
                                     {"wave": "square", "frequency": 100, "duration": 0.1, "gain": 0.25}]})");
  auto loud = Render(R"({"voices": [{"wave": "square", "frequency": 100, "duration": 0.1},
                                    {"wave": "square", "frequency": 100, "duration": 0.1}], "gain": 2})");
  ASSERT_TRUE(quiet && loud);
  EXPECT_NEAR(Peak(*quiet), 0.5, 1e-3);
  EXPECT_FLOAT_EQ(Peak(*loud), 1.0f);
}

TEST(Synth, StereoPanPlacesAVoice) {
  // The first voice is panned fully left; the second starts when the first ends and has no pan,
  // which must place it in the centre.
  auto clip = Render(R"({"channels": 2, "voices": [
                         {"wave": "sine", "frequency": 300, "duration": 0.2, "pan": -1},
                         {"wave": "sine", "frequency": 300, "start": 0.2, "duration": 0.2}]})");
  ASSERT_TRUE(clip);
  ASSERT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->Frames(), static_cast<std::int64_t>(0.4 * 44100));
  // Sums of magnitudes per channel and per half of the clip. Samples are interleaved, with left at
  // 2 * i and right at 2 * i + 1.
  float leftFirst = 0, rightFirst = 0, leftSecond = 0, rightSecond = 0;
  for (std::int64_t i = 0; i < clip->Frames(); ++i) {
    const bool first = i < clip->Frames() / 2;
    (first ? leftFirst : leftSecond) += std::abs(clip->samples[2 * i]);
    (first ? rightFirst : rightSecond) += std::abs(clip->samples[2 * i + 1]);
  }
  // The bound is loose: a sine at full level averages about 0.64, so 8820 frames sum to roughly
  // 5600.
  EXPECT_GT(leftFirst, 1000.0f);
  EXPECT_EQ(rightFirst, 0.0f);
  EXPECT_FLOAT_EQ(leftSecond, rightSecond);
}

TEST(Synth, LowpassSoftensNoise) {
  // The average step between neighbouring samples. High frequencies make large steps, so a lowpass
  // has to bring the figure down, here to less than a tenth.
  auto roughness = [](const AudioClip& clip) {
    double sum = 0;
    for (std::size_t i = 1; i < clip.samples.size(); ++i) sum += std::abs(clip.samples[i] - clip.samples[i - 1]);
    return sum / clip.samples.size();
  };
  auto white = Render(R"({"voices": [{"wave": "noise", "duration": 0.5}]})");
  auto rumble = Render(R"({"voices": [{"wave": "noise", "duration": 0.5, "lowpass": 300}]})");
  ASSERT_TRUE(white && rumble);
  EXPECT_GT(Peak(*white), 0.9f);
  EXPECT_LT(roughness(*rumble), roughness(*white) / 10);
}

TEST(Synth, RenderingIsDeterministicAndSeeded) {
  // One filtered and one plain noise voice, so both paths have to repeat exactly from the same
  // seed.
  const std::string noise = R"({"seed": 42, "voices": [{"wave": "noise", "duration": 0.2, "lowpass": 2000},
                                                       {"wave": "noise", "duration": 0.2}]})";
  auto first = Render(noise);
  auto second = Render(noise);
  auto otherSeed = Render(R"({"seed": 43, "voices": [{"wave": "noise", "duration": 0.2, "lowpass": 2000},
                                                      {"wave": "noise", "duration": 0.2}]})");
  ASSERT_TRUE(first && second && otherSeed);
  // Samples are compared bit for bit in effect, without a tolerance, since the same recipe must
  // give the same clip.
  EXPECT_EQ(first->samples, second->samples);
  EXPECT_NE(first->samples, otherSeed->samples);
}

TEST(Synth, NameInTheRecipeWinsOverTheFileName) {
  // Without the name field the clip would be called click, after the file's stem.
  auto clip = Render(R"({"name": "UISFX", "voices": [{"wave": "sine", "frequency": 440, "duration": 0.1}]})",
                     "content/sounds/effects/click.json");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name, "UISFX");
}

TEST(Synth, MalformedRecipesGiveNoClipAndAWarningNamingTheFile) {
  struct Case {
    const char* why;
    const char* json;
  };
  // The cases cover broken JSON, unknown keys, wrong types, values out of range and fields that do
  // not go together, such as a score with a duration. Two exceed the length limit: one asks for
  // 1000 s directly, the other reaches 200 s by repeating a one-second beat 200 times. A new rule
  // in the recipe format deserves a row here.
  const Case cases[] = {
      {"not JSON", R"({"voices": [)"},
      {"empty text", ""},
      {"not an object", R"([1, 2])"},
      {"no voices", R"({"gain": 1})"},
      {"empty voices", R"({"voices": []})"},
      {"unknown top-level key", R"({"volume": 1, "voices": [{"wave": "sine", "frequency": 440, "duration": 1}]})"},
      {"unknown voice key", R"({"voices": [{"wave": "sine", "frequency": 440, "duraton": 1}]})"},
      {"unknown wave", R"({"voices": [{"wave": "pulse", "frequency": 440, "duration": 1}]})"},
      {"wave not a string", R"({"voices": [{"wave": 3, "frequency": 440, "duration": 1}]})"},
      {"missing duration", R"({"voices": [{"wave": "sine", "frequency": 440}]})"},
      {"missing pitch", R"({"voices": [{"wave": "sine", "duration": 1}]})"},
      {"both pitches", R"({"voices": [{"wave": "sine", "frequency": 440, "note": "A4", "duration": 1}]})"},
      {"zero frequency", R"({"voices": [{"wave": "sine", "frequency": 0, "duration": 1}]})"},
      {"negative duration", R"({"voices": [{"wave": "sine", "frequency": 440, "duration": -1}]})"},
      {"duration as text", R"({"voices": [{"wave": "sine", "frequency": 440, "duration": "1"}]})"},
      {"too long", R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 1000}]})"},
      {"bad note name", R"({"voices": [{"wave": "sine", "note": "H4", "duration": 1}]})"},
      {"note without octave", R"({"voices": [{"wave": "sine", "note": "C#", "duration": 1}]})"},
      {"noise with a pitch", R"({"voices": [{"wave": "noise", "frequency": 440, "duration": 1}]})"},
      {"pan in mono", R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 1, "pan": 0.5}]})"},
      {"three channels", R"({"channels": 3, "voices": [{"wave": "sine", "frequency": 440, "duration": 1}]})"},
      {"sustain above 1",
       R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 1, "envelope": {"sustain": 2}}]})"},
      {"unknown envelope key",
       R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 1, "envelope": {"hold": 1}}]})"},
      {"duty on a sine", R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 1, "duty": 0.3}]})"},
      {"negative seed", R"({"seed": -1, "voices": [{"wave": "sine", "frequency": 440, "duration": 1}]})"},
      {"score without tempo", R"({"voices": [{"wave": "sine", "notes": [{"note": "A4", "beats": 1}]}]})"},
      {"score with a duration",
       R"({"tempo": 90, "voices": [{"wave": "sine", "duration": 1, "notes": [{"note": "A4", "beats": 1}]}]})"},
      {"empty score", R"({"tempo": 90, "voices": [{"wave": "sine", "notes": []}]})"},
      {"note without beats", R"({"tempo": 90, "voices": [{"wave": "sine", "notes": [{"note": "A4"}]}]})"},
      {"tone note without pitch", R"({"tempo": 90, "voices": [{"wave": "sine", "notes": [{"beats": 1}]}]})"},
      {"rest with a pitch", R"({"tempo": 90, "voices": [{"wave": "sine", "notes": [{"rest": 1, "note": "A4"}]}]})"},
      {"fractional repeat",
       R"({"tempo": 90, "voices": [{"wave": "sine", "repeat": 1.5, "notes": [{"note": "A4", "beats": 1}]}]})"},
      {"repeat without score", R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 1, "repeat": 2}]})"},
      {"score too long",
       R"({"tempo": 60, "voices": [{"wave": "sine", "repeat": 200, "notes": [{"note": "A4", "beats": 1}]}]})"},
      {"empty name", R"({"name": "", "voices": [{"wave": "sine", "frequency": 440, "duration": 1}]})"},
  };
  for (const Case& c : cases) {
    // A fresh collector per case, because the check is for exactly one warning, not at least one.
    CapturedWarnings warnings;
    EXPECT_EQ(Render(c.json, "sounds/broken_recipe.json", warnings.Sink()), nullptr) << c.why;
    // An ASSERT, since the next line reads the first message and needs it to exist.
    ASSERT_EQ(warnings.Messages().size(), 1u) << c.why;
    EXPECT_NE(warnings.Messages()[0].find("sounds/broken_recipe.json"), std::string::npos) << c.why;
  }
}

TEST(Synth, WarningPointsAtTheOffendingField) {
  CapturedWarnings warnings;
  // The first voice and the first note are valid, so the reported path must carry real positions.
  // Both indexes count from 0: the second note of the second voice is voices[1].notes[1].
  Render(R"({"tempo": 90, "voices": [{"wave": "sine", "frequency": 1, "duration": 1},
            {"wave": "sine", "notes": [{"note": "A4", "beats": 1}, {"note": "Q4", "beats": 1}]}]})",
         "recipe.json", warnings.Sink());
  ASSERT_EQ(warnings.Messages().size(), 1u);
  EXPECT_NE(warnings.Messages()[0].find("voices[1].notes[1].note"), std::string::npos) << warnings.Messages()[0];
}

class SynthFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep parallel runs and the tests of this fixture apart.
    folder_ =
        std::filesystem::temp_directory_path() / ("pellavia-synth-" + std::to_string(getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run may have left, since stray recipes would change what the
    // directory test finds.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // The temporary stream closes at the end of its statement, so the file is complete when the path
  // is returned. A subfolder in the name must be created beforehand.
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name) << text;
    return folder_ / name;
  }
  std::filesystem::path folder_;
};

TEST_F(SynthFiles, UnreadableFilesWarnWithTheirPath) {
  // The second path is the folder itself: it exists but cannot be read as a recipe, which must be
  // reported like a missing file.
  for (const auto& path : {folder_ / "missing.json", folder_}) {
    CapturedWarnings warnings;
    EXPECT_EQ(Synth::RenderFile(path, warnings.Sink()), nullptr);
    ASSERT_EQ(warnings.Messages().size(), 1u);
    EXPECT_NE(warnings.Messages()[0].find(path.string()), std::string::npos) << warnings.Messages()[0];
  }
}

TEST_F(SynthFiles, DirectoryRendersTheGoodRecipesInNameOrder) {
  // Written before a_tone.json, so creation order differs from the name order expected below.
  Write("b_tone.json", R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 0.1}]})");
  Write("a_tone.json", R"({"name": "First", "voices": [{"wave": "saw", "frequency": 220, "duration": 0.1}]})");
  const auto broken = Write("c_broken.json", R"({"voices": 7})");
  Write("notes.txt", "not a recipe");
  CapturedWarnings warnings;
  const auto clips = Synth::RenderDirectory(folder_, warnings.Sink());
  ASSERT_EQ(clips.size(), 2u);
  // First is the name given inside a_tone.json; the order comes from the file names.
  EXPECT_EQ(clips[0]->name, "First");
  EXPECT_EQ(clips[1]->name, "b_tone");
  // The single warning belongs to the broken recipe: it does not stop the others from rendering,
  // and notes.txt is passed over without a word.
  ASSERT_EQ(warnings.Messages().size(), 1u);
  EXPECT_NE(warnings.Messages()[0].find(broken.string()), std::string::npos);
}

// An engine's audio module sends its warnings into that engine's log and takes no one else's: a
// sink handed to other work keeps its warnings while a module lives and after it is gone.
TEST_F(SynthFiles, AnAudioModuleWarnsIntoItsEnginesLogAndLeavesOtherSinksAlone) {
  std::filesystem::create_directories(folder_ / "sounds");
  Write("sounds/broken.json", R"({"voices": 7})");
  // Lives outside the block because its sink points back to it and is used again after the engine
  // is gone.
  CapturedWarnings elsewhere;
  {
    EngineOptions options;
    options.contentDir = folder_.string();
    Engine engine(options);
    engine.AddModule(std::make_unique<AudioModule>(AudioOutput::Silent, ""));
    // Capturing starts after the module was added, so the warning must come from the Clip call; a
    // module that rendered its sounds when added would fail here.
    log::Capture logged;
    EXPECT_EQ(engine.GetModule<AudioModule>()->Clip("broken"), nullptr);
    EXPECT_TRUE(logged.Contains("sounds/broken.json")) << logged.text;
    // An empty object has no voices, so it is invalid and has to warn, but only into the sink
    // passed with it.
    EXPECT_EQ(Render("{}", "while.json", elsewhere.Sink()), nullptr);
    EXPECT_FALSE(logged.Contains("while.json")) << logged.text;
  }
  EXPECT_EQ(Render("{}", "after.json", elsewhere.Sink()), nullptr);
  // Exactly two: the module's own warning about broken.json must not turn up here.
  ASSERT_EQ(elsewhere.Messages().size(), 2u);
  EXPECT_NE(elsewhere.Messages()[0].find("while.json"), std::string::npos);
  EXPECT_NE(elsewhere.Messages()[1].find("after.json"), std::string::npos);
}

TEST(Synth, ShippedEffectsRenderAndFadeOutToSilence) {
  CapturedWarnings warnings;
  const auto clips = Synth::RenderDirectory(test::ContentDir() / "sounds" / "effects", warnings.Sink());
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(warnings.Messages().empty()) << warnings.Messages().front();
  std::vector<std::string> names;
  for (const auto& clip : clips) {
    names.push_back(clip->name);
    EXPECT_GT(Peak(*clip), 0.1f) << clip->name;
    EXPECT_LE(Peak(*clip), 1.0f) << clip->name;
    EXPECT_LT(clip->LengthSeconds(), 2.0) << clip->name << ": an effect is short";
    // The last millisecond is all but silent: no click at the end.
    const std::size_t tail = 44 * clip->channels;
    // 44 frames are about 1 ms at 44100 Hz, multiplied by the channels to cover whole frames. The
    // start index is unsigned, so a clip must have at least 44 frames.
    for (std::size_t i = clip->samples.size() - tail; i < clip->samples.size(); ++i) {
      EXPECT_LT(std::abs(clip->samples[i]), 0.02f) << clip->name << " sample " << i;
    }
  }
  // The list is exact and in the order RenderDirectory returns, so adding, renaming or removing a
  // shipped effect means changing it too.
  EXPECT_EQ(names, (std::vector<std::string>{"BumpSFX1", "BumpSFX2", "BumpSFX3", "ColSFX1", "ColSFX2", "ColSFX3",
                                             "CrackSFX1", "CrackSFX2", "CrackSFX3", "DeniedSFX", "PickupSFX",
                                             "PurchaseSFX", "SelectSFX", "SpikesSFX", "TrickDoneSFX", "UISFX",
                                             "WinSFX"}));
}

// Songs are only read here (rendering them all would cost seconds): a length of one to two minutes,
// a name that is the file's (the music finds songs by it), and a melody, a bass and drums.
TEST(Synth, ShippedSongsAreWholeSongs) {
  int songs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test::ContentDir() / "sounds" / "songs")) {
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // Parsing alone yields name, length, voices and events, which is all that is checked here.
    const recipe::Recipe song = recipe::ParseRecipe(text, entry.path().stem().string());
    const std::string stem = entry.path().stem().string();
    EXPECT_EQ(song.name, stem);
    EXPECT_GE(song.length, 60.0) << stem;
    EXPECT_LE(song.length, 120.0) << stem;
    bool tone = false, noise = false;
    int scored = 0;
    for (const recipe::Voice& voice : song.voices) {
      // The comparison adds 1 for a voice with more than 8 events, so short accents do not count
      // as a part. The next line then sets one of the two flags, depending on whether the voice is
      // noise or a tone.
      scored += voice.events.size() > 8;
      (voice.wave == recipe::Wave::Noise ? noise : tone) = true;
    }
    EXPECT_TRUE(tone && noise) << stem << ": tones and drums";
    EXPECT_GE(scored, 4) << stem << ": melody, bass, pads and drums";
    ++songs;
  }
  // An exact count, so a song added or removed has to be matched here. It also keeps the test from
  // passing on an empty folder.
  EXPECT_EQ(songs, 6);
}

TEST(AudioLog, DefaultSinkWritesToStderr) {
  ::testing::internal::CaptureStderr();
  // An empty sink is passed on purpose: the warning then has to go to stderr, which is being
  // captured at this point.
  AudioWarning({}, "Sound recipe 'x.json' is invalid");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Sound recipe 'x.json' is invalid"), std::string::npos);
}

}  // namespace
}  // namespace engine
