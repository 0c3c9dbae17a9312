// The real game, headless, driven by a script: Return in the pause window restarts the level and
// leaves the game unpaused, as the report's Paused and timeScale show.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

struct ScriptedRun {
  // Lives as long as the run, so two Play calls on one ScriptedRun share the data folder, and the
  // second starts from whatever the first left there.
  struct Folder {
    Folder() {
      std::string tmpl = (std::filesystem::temp_directory_path() / "pellavia-pause-script-XXXXXX").string();
      // mkdtemp writes the final name over the X's, so it needs a writable buffer and not a
      // constant string.
      path = mkdtemp(tmpl.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path;
  } folder;

  // Runs level 1 (build index 3) for `frames` frames with the script's lines; returns the report.
  nlohmann::json Play(const std::vector<std::string>& lines, int frames) {
    std::string input = folder.path + "/input.jsonl", report = folder.path + "/report.json";
    std::ofstream script(input);
    for (const std::string& line : lines) script << line << "\n";
    // Flushes the script to disk before the game process opens it.
    script.close();
    std::string cmd = std::string(PELLAVIA_BINARY) + " --headless --scene 3 --data-dir " + folder.path + "/data --frames " +
                      std::to_string(frames) + " --input " + input + " --report " + report + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    // Reads the output and drops it. If nobody read the pipe, a talkative game could fill it and
    // block, and pclose would then wait for ever.
    while (fread(buf.data(), 1, buf.size(), pipe) > 0) {
    }
    // pclose waits for the game to exit, so the report is complete when it is read below.
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 0);
    std::ifstream in(report);
    return nlohmann::json::parse(in);
  }
};

const std::vector<std::string> kPlayThenPause = {
    R"({"frame": 10, "button": "GameManager/PopupCanvas/DailyPopup/Placeholder/Close"})",  // the first day's reward
    R"({"frame": 30, "action": "Continue", "state": "press"})",  // once the pop-up has closed
    R"({"frame": 31, "action": "Continue", "state": "release"})",
    R"({"frame": 60, "button": "GameManager/GameplayCanvas/Pause/TouchDetect"})",
};

// Runs the shared lines alone to prove that they really pause the game; otherwise the unpaused
// result in the next test could mean that no pause ever happened.
TEST(PauseScript, TheReportShowsThePause) {
  ScriptedRun run;
  nlohmann::json r = run.Play(kPlayThenPause, 70);
  EXPECT_EQ(r["LevelState"], "playing");
  EXPECT_EQ(r["Paused"], true);
  EXPECT_EQ(r["timeScale"], 0.0);
}

TEST(PauseScript, ReturnInThePauseWindowRestartsUnpausedAndPauseWorksAgain) {
  ScriptedRun run;
  std::vector<std::string> lines = kPlayThenPause;
  for (const char* line : {R"({"frame": 80, "action": "Continue", "state": "press"})",
                           R"({"frame": 81, "action": "Continue", "state": "release"})"})
    lines.push_back(line);
  // Stops at frame 200, after Return at 80 and before the later presses.
  nlohmann::json restarted = run.Play(lines, 200);
  EXPECT_EQ(restarted["LevelState"], "drawing");
  EXPECT_EQ(restarted["Paused"], false);
  EXPECT_EQ(restarted["timeScale"], 1.0);

  for (const char* line : {R"({"frame": 220, "action": "Continue", "state": "press"})",
                           R"({"frame": 221, "action": "Continue", "state": "release"})",
                           R"({"frame": 260, "button": "GameManager/GameplayCanvas/Pause/TouchDetect"})"})
    lines.push_back(line);
  // Replays everything from frame 0 in a new process: pause at 60, restart at 80, Play at 220 and
  // pause again at 260, with ten frames left for the report to show it.
  nlohmann::json pausedAgain = run.Play(lines, 270);
  EXPECT_EQ(pausedAgain["Paused"], true) << "the pause button still works after the restart";
  EXPECT_EQ(pausedAgain["timeScale"], 0.0);
}

}  // namespace
