// What reaches the sound device in a real run of the game: a level played headless through SDL's disk
// driver, which writes the mixed output to a file. Effects and music must be heard, and nothing once
// both stored mutes are set (here by pressing the pause screen's Music and Sound buttons, as a player).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Songs of a few seconds under the real songs' names, so the run does not wait on minutes of synthesis.
constexpr char kShortSong[] = R"({"tempo": 120, "gain": 0.5, "voices": [
  {"wave": "square", "duty": 0.25, "gate": 0.8, "notes": [{"note": "E5", "beats": 1}, {"note": "G5", "beats": 1},
    {"note": "C5", "beats": 2}], "repeat": 2},
  {"wave": "triangle", "notes": [{"note": "C3", "beats": 2}, {"note": "G2", "beats": 2}], "repeat": 2},
  {"wave": "noise", "lowpass": 9000, "gain": 0.3, "notes": [{"beats": 0.25}, {"rest": 0.75}], "repeat": 8}]})";

std::string Shell(const std::string& s) { return "'" + s + "'"; }

struct DiskOutput : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("pellavia-disk-audio-" + std::to_string(getpid()));
  fs::path content = dir / "content", data = dir / "data", cache = dir / "cache";

  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(data);
    fs::copy(PELLAVIA_SOURCE_CONTENT_DIR, content, fs::copy_options::recursive);
    for (const auto& song : fs::directory_iterator(content / "sounds" / "songs")) std::ofstream(song.path()) << kShortSong;
    std::ofstream(data / "settings.json") << R"({"audio.headlessDevice": true})";
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the game headless on level 1 with these input lines; returns the 16-bit samples it sent out.
  std::vector<std::int16_t> Run(const std::string& name, const std::vector<std::string>& input, int frames) {
    const fs::path script = dir / (name + ".jsonl"), out = dir / (name + ".raw");
    {
      std::ofstream s(script);
      for (const std::string& line : input) s << line << "\n";
    }
    const std::string cmd = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + Shell(out.string()) +
                            " XDG_CACHE_HOME=" + Shell(cache.string()) + " " + PELLAVIA_BINARY +
                            " --headless --scene 3 --frames " + std::to_string(frames) + " --content-dir " +
                            Shell(content.string()) + " --data-dir " + Shell(data.string()) + " --input " +
                            Shell(script.string()) + " > " + Shell((dir / (name + ".log")).string()) + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(out, std::ios::binary);
    std::vector<std::int16_t> samples;
    for (std::int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);) samples.push_back(s);
    return samples;
  }
};

int Audible(const std::vector<std::int16_t>& samples, std::size_t from = 0) {
  int n = 0;
  for (std::size_t i = from; i < samples.size(); ++i) n += std::abs(samples[i]) > 200;
  return n;
}

const std::string kCloseDailyReward =
    R"({"frame": 5, "button": "GameManager/PopupCanvas/DailyPopup/Placeholder/Close"})";

TEST_F(DiskOutput, EffectsAndMusicAreHeardAndNothingOnceBothAreSwitchedOff) {
  // Play with nothing drawn: the Play click, the rider's fall and the music.
  const std::vector<std::string> play = {kCloseDailyReward, R"({"frame": 40, "action": "Continue", "state": "press"})",
                                         R"({"frame": 41, "action": "Continue", "state": "release"})"};
  const auto heard = Run("heard", play, 300);
  ASSERT_GT(heard.size(), 44100u / 10) << "the disk driver wrote a tenth of a second at least";
  EXPECT_GT(Audible(heard), 1000);
  EXPECT_GT(Audible(heard, heard.size() / 2), 0) << "the music goes on after the first effects";

  // A player pauses the run and switches both off; the stored keys keep them off in the next run.
  std::vector<std::string> switchOff = play;
  for (const char* line : {R"({"frame": 60, "button": "GameManager/GameplayCanvas/Pause/TouchDetect"})",
                           R"({"frame": 70, "button": "GameManager/PauseCanvas/Window/Music/TouchDetect"})",
                           R"({"frame": 75, "button": "GameManager/PauseCanvas/Window/Sound/TouchDetect"})"})
    switchOff.push_back(line);
  Run("switching", switchOff, 100);

  const auto muted = Run("muted", play, 300);
  ASSERT_GT(muted.size(), 44100u / 10) << "the device was open";
  EXPECT_EQ(Audible(muted), 0);
  EXPECT_EQ(std::count(muted.begin(), muted.end(), std::int16_t{0}), static_cast<long>(muted.size()));
}

}  // namespace
