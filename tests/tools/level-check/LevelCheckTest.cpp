// The level checker fails a level that a cheat completes, a solution that misses its tricks, a
// solution that does not reach the chest, one a player could not draw (off the screen or under a
// button) and one whose must-fail line completes the level, each with a message naming the reason. Every case runs the
// real checker and game on a content folder that is the shipped one with its level 1 replaced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::json;

extern char** environ;

namespace {

const fs::path kShipped = PELLAVIA_SOURCE_CONTENT_DIR;

json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return json::parse(in);
}

void WriteJson(const fs::path& p, const json& j) { std::ofstream(p) << j.dump(1); }

// Level 1 with its chest on the spawn's own ground, six units ahead of the rider: riding straight on
// reaches it.
json ChestAfterSpawn() {
  json scene = ReadJson(kShipped / "scenes/level_1.json");
  for (json& o : scene["objects"])
    if (o.value("name", "") == "Finish") o["position"] = {1.0, 0.0};
  return scene;
}

// A content folder of its own whose only level is `scene` with `solution`, and whose hub is `hub` when
// one is given; everything else links to the shipped content. Removed with the object.
struct Content {
  Content(const json& scene, const json& solution, const json& hub = nullptr);
  ~Content() { fs::remove_all(dir); }
  Content(const Content&) = delete;
  Content& operator=(const Content&) = delete;
  fs::path dir;
};

Content::Content(const json& scene, const json& solution, const json& hub) {
  std::string name = (fs::temp_directory_path() / "level-check-test-XXXXXX").string();
  dir = mkdtemp(name.data());
  fs::create_directories(dir / "scenes");
  fs::create_directories(dir / "solutions");
  for (const auto& entry : fs::directory_iterator(kShipped)) {
    std::string item = entry.path().filename().string();
    if (item != "scenes" && item != "solutions" && item != "build.json" && !(item == "prefabs" && !hub.is_null()))
      fs::create_symlink(entry.path(), dir / item);
  }
  if (!hub.is_null()) {
    fs::create_directories(dir / "prefabs");
    for (const auto& entry : fs::directory_iterator(kShipped / "prefabs"))
      if (entry.path().filename() != "Hub.json") fs::create_symlink(entry.path(), dir / "prefabs" / entry.path().filename());
    WriteJson(dir / "prefabs/Hub.json", hub);
  }
  json build = {{"scenes", json::array()}};
  for (const char* s : {"boot", "character_creator", "loading"}) {
    fs::create_symlink(kShipped / "scenes" / (std::string(s) + ".json"), dir / "scenes" / (std::string(s) + ".json"));
    build["scenes"].push_back("scenes/" + std::string(s) + ".json");
  }
  build["scenes"].push_back("scenes/level_1.json");
  WriteJson(dir / "build.json", build);
  WriteJson(dir / "scenes/level_1.json", scene);
  WriteJson(dir / "solutions/level_1.json", solution);
}

struct Outcome {
  int status = -1;
  std::string output;
};

Outcome RunChecker(const Content& content, const std::string& game = PELLAVIA_BINARY) {
  fs::path out = content.dir / "checker-output.txt";
  std::vector<std::string> args = {LEVEL_CHECK_BINARY, game, content.dir.string(), "--keep",
                                   (content.dir / "runs").string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  Outcome o;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(out);
  std::stringstream ss;
  ss << in.rdbuf();
  o.output = ss.str();
  return o;
}

// Two seconds after Play: the rider has reached the moved chest by then (about 0.3 s at 25 u/s) and
// has fallen into level 1's gap without a line.
const json kNoDrawing = {{"strokes", json::array()}, {"frames", 120}};

// The shipped level 1 solution with one more point after its first stroke's end. Level 1's camera at
// (18, 3) with a half-height of 16 shows x -10.4..46.4 at 1280x720; Play covers x 37.9..45.0,
// y -11.5..-4.4 there.
json ShippedSolutionEndingAt(double x, double y) {
  json solution = ReadJson(kShipped / "solutions/level_1.json");
  solution["strokes"][0].push_back({x, y});
  return solution;
}

// The shipped level 1 solution listing `stroke` as a line that must not complete the level.
json ShippedSolutionRulingOut(const json& stroke) {
  json solution = ReadJson(kShipped / "solutions/level_1.json");
  solution["mustFail"] = {{{"name", "ruled-out"}, {"strokes", {stroke}}}};
  return solution;
}

// The shipped hub with the drawing screen's Play button moved to the bottom left corner, 50 units in
// from both edges. At 1280x720 on level 1 it then covers x -8.96..-1.85, y -11.5..-4.41.
json HubWithPlayBottomLeft() {
  json hub = ReadJson(kShipped / "prefabs/Hub.json");
  for (json& screen : hub["children"])
    if (screen["name"] == "DrawingCanvas")
      for (json& part : screen["children"])
        if (part["name"] == "Play")
          for (json& c : part["components"])
            if (c["type"] == "RectTransform") {
              c["anchorMin"] = c["anchorMax"] = c["pivot"] = {0, 0};
              c["anchoredPosition"] = {50, 50};
            }
  return hub;
}

struct Case {
  const char* name;  // of the case, for the trace
  json scene;
  json solution;
  int status;
  const char* message;
  json hub = nullptr;  // the shipped one unless given
};

TEST(LevelCheck, FailsEachFaultWithItsReason) {
  json withTricks = kNoDrawing;
  withTricks["tricks"] = {{"Wheelie", 1}};
  json shippedLevel = ReadJson(kShipped / "scenes/level_1.json");
  const json shippedStroke = ReadJson(kShipped / "solutions/level_1.json")["strokes"][0];
  // The road's first 20 points stop short of the far side: the rider falls into the gap.
  const json shortRoad(shippedStroke.begin(), shippedStroke.begin() + 20);
  json emptyStroke = ReadJson(kShipped / "solutions/level_1.json");
  emptyStroke["strokes"].push_back(json::array());
  json badPoint = ShippedSolutionRulingOut({{1.0, 2.0}, {3.0}});
  const Case cases[] = {
      // The control: the shipped level and its solution pass in the folder made for the test.
      {"shipped", shippedLevel, ReadJson(kShipped / "solutions/level_1.json"), 0, "level_1: ok"},
      {"cheat", ChestAfterSpawn(), kNoDrawing, 1, "level_1: FAIL (completed without drawing anything: play-alone"},
      {"tricks", ChestAfterSpawn(), withTricks, 1,
       "level_1: FAIL (the reference solution: scored 0 x Wheelie, expected at least 1)"},
      {"no-chest", shippedLevel, kNoDrawing, 1,
       "level_1: FAIL (the reference solution: Completed is false, expected true)"},
      // 60 is 14.56 past the view's right edge inset by its margin, 45.44.
      {"off-screen", shippedLevel, ShippedSolutionEndingAt(60, -0.1), 1,
       "level_1: FAIL (the reference solution cannot be drawn: stroke 1 point 61 (60, -0.1) lies 14.56 units outside the "
       "drawing view x -9.444..45.44"},
      {"under-play", shippedLevel, ShippedSolutionEndingAt(41.4, -8), 1,
       "level_1: FAIL (the reference solution cannot be drawn: stroke 1 point 61 (41.4, -8) lies under Play"},
      // The buttons are where the game lays them out: Play moved to the bottom left covers a point
      // that nothing covers in the shipped layout.
      {"under-moved-play", shippedLevel, ShippedSolutionEndingAt(-5, -8), 1,
       "level_1: FAIL (the reference solution cannot be drawn: stroke 1 point 61 (-5, -8) lies under Play", HubWithPlayBottomLeft()},
      {"must-fail-fails", shippedLevel, ShippedSolutionRulingOut(shortRoad), 0, "35 cheats fail, 1 must-fail lines fail)"},
      {"must-fail-completes", shippedLevel, ShippedSolutionRulingOut(shippedStroke), 1,
       "level_1: FAIL (a line that must fail completed the level: ruled-out)"},
      {"empty-stroke", shippedLevel, emptyStroke, 1, "\"strokes\" stroke 2 has fewer than two points)"},
      {"bad-point", shippedLevel, badPoint, 1, "\"mustFail\" 1 stroke 1 point 2 is not two numbers)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = RunChecker(Content(c.scene, c.solution, c.hub));
    EXPECT_EQ(o.status, c.status) << o.output;
    EXPECT_NE(o.output.find(c.message), std::string::npos) << o.output;
  }
}

// On a level every cheat completes, each kind of cheat is played and named: Dismount early and late,
// each tilt held, tapped and followed by Dismount.
TEST(LevelCheck, NamesEveryCheatThatCompletes) {
  Outcome o = RunChecker(Content(ChestAfterSpawn(), kNoDrawing));
  ASSERT_EQ(o.status, 1) << o.output;
  for (const char* cheat : {"play-alone", "dismount-1,", "dismount-211", "hold-left,", "tap-left", "hold-left-dismount-20",
                            "hold-right,", "tap-right", "hold-right-dismount-90"})
    EXPECT_NE(o.output.find(cheat), std::string::npos) << cheat << " in " << o.output;
}

// The game, wrapped in a script in the content folder that ends with status 3, before the game
// starts, every run whose input script matches the shell condition `crashWhen` (on "$a", the script).
fs::path CrashingGame(const Content& content, const std::string& crashWhen) {
  fs::path game = content.dir / "crashing-game";
  std::ofstream(game) << "#!/bin/sh\n"
                         "prev=\n"
                         "for a; do\n"
                         "  if [ \"$prev\" = --input ] && " << crashWhen << "; then exit 3; fi\n"
                         "  prev=$a\n"
                         "done\n"
                         "exec '" PELLAVIA_BINARY "' \"$@\"\n";
  fs::permissions(game, fs::perms::owner_all);
  return game;
}

// A game that crashes on every run that presses Play without drawing: the cheats end without a
// report, which says nothing about whether they complete the level, and the checker says so.
TEST(LevelCheck, NamesTheCheatsThatEndWithoutAReport) {
  Content content(ReadJson(kShipped / "scenes/level_1.json"), ReadJson(kShipped / "solutions/level_1.json"));
  fs::path game = CrashingGame(content, "grep -q Continue \"$a\" && ! grep -q pointer \"$a\"");
  Outcome o = RunChecker(content, game.string());
  EXPECT_EQ(o.status, 1) << o.output;
  EXPECT_NE(o.output.find("play-alone: the game ended with status 3"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("FAIL (no report from: play-alone, dismount-1,"), std::string::npos) << o.output;
  EXPECT_EQ(o.output.find("completed without drawing"), std::string::npos) << o.output;
}

// Where the drawing screen's buttons lie is the game's to say: a run on the drawing screen that ends
// without a report fails the level before any play, instead of judging the strokes against nothing.
TEST(LevelCheck, FailsALevelWhoseDrawingScreenRunEndsWithoutAReport) {
  Content content(ReadJson(kShipped / "scenes/level_1.json"), ReadJson(kShipped / "solutions/level_1.json"));
  fs::path game = CrashingGame(content, "! grep -q Continue \"$a\"");
  Outcome o = RunChecker(content, game.string());
  EXPECT_EQ(o.status, 1) << o.output;
  EXPECT_NE(o.output.find("level_1: FAIL (the drawing screen's buttons are unknown: the game ended with status 3)"), std::string::npos)
      << o.output;
}

}  // namespace
