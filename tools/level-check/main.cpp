// level-check: plays every level's reference solution headless and fails when a level cannot be
// completed with it, when it does not score the tricks it is meant to, when two plays of it differ,
// or when a level but the final one can be completed without drawing by a simple cheat: Play
// alone, Play then Dismount at any moment, a tilt held or tapped for the whole run, a tilt and
// then Dismount; and when a line the solution lists as one that must fail completes the level. Before
// any run it fails a solution a player could not draw: a stroke point outside the view the level's
// camera shows on the drawing screen at 1280x720, or under one of its buttons, which a run of the
// game that waits on the drawing screen reports where it lays them out.
//
//   level-check PELLAVIA_BINARY [CONTENT_DIR] [--level N] [--keep DIR]
//
// A solution is content/solutions/<scene>.json:
//   {"strokes": [[[x, y], [x, y], ...], ...],      world units, drawn one point per frame
//    "input": [{"after": 20, "action": "TiltRight", "state": "press"}, ...],   frames after Play
//    "frames": 900,                                  frames to run after Play
//    "expect": {"Completed": true},                  report fields the run must end with
//    "tricks": {"Wheelie": 1},                       at least this many of each trick scored
//    "final": true,                                  the ending level: no cheat runs
//    "mustFail": [{"name": "straight", "strokes": [...], "input": [...]}, ...]}
//                                                    lines (and inputs after Play) the level's lesson
//                                                    rules out: none may complete it
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <cmath>
#include <optional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::json;

extern char** environ;

namespace {

// Every run starts on a fresh profile, so the first level load opens the daily reward over the level:
// it is closed first, and its closing animation (a quarter second) is over before the first stroke.
constexpr int kCloseDailyRewardFrame = 5;
constexpr char kDailyRewardClose[] = "GameManager/PopupCanvas/DailyPopup/Placeholder/Close";
constexpr int kFirstStrokeFrame = 30;  // the level's set-up is done by then, and the pop-up gone
constexpr int kFramesBetweenStrokes = 3;

struct Options {
  std::string binary;
  std::string content;
  int onlyLevel = -1;
  std::string keep;
};

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The input script of a run: `strokes` drawn, then Play, then `input` (frames after Play); returns
// the frame count of the whole run, `frames` after Play.
long long WriteScript(const json& strokes, const json& input, long long frames, const fs::path& out) {
  std::ofstream script(out);
  long long frame = kFirstStrokeFrame;
  auto line = [&](json j) { script << j.dump() << "\n"; };
  line({{"frame", kCloseDailyRewardFrame}, {"button", kDailyRewardClose}});
  for (const json& stroke : strokes) {
    bool first = true;
    for (const json& p : stroke) {
      line({{"frame", frame++}, {"pointer", first ? "down" : "move"}, {"x", p[0]}, {"y", p[1]}, {"space", "world"}});
      first = false;
    }
    const json& last = stroke.back();
    line({{"frame", frame++}, {"pointer", "up"}, {"x", last[0]}, {"y", last[1]}, {"space", "world"}});
    frame += kFramesBetweenStrokes;
  }
  long long play = frame + 2;
  line({{"frame", play}, {"action", "Continue"}, {"state", "press"}});
  line({{"frame", play + 1}, {"action", "Continue"}, {"state", "release"}});
  for (const json& e : input) {
    json j = e;
    j["frame"] = play + e.at("after").get<long long>();
    j.erase("after");
    line(j);
  }
  return play + frames;
}

pid_t Spawn(const Options& o, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(o.binary.c_str()));
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, o.binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int Wait(pid_t pid) {
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One headless play of a level: the folder it runs in, the strokes drawn and the input it gets after Play.
struct Play {
  std::string name;
  fs::path dir;
  json strokes = json::array();
  json input = json::array();
  pid_t pid = -1;
  json report;
};

std::vector<std::string> Arguments(const Options& o, int buildIndex, const json& solution, const Play& play) {
  fs::remove_all(play.dir);  // a kept folder from an earlier check must not lend its saved drawing
  fs::create_directories(play.dir / "data");
  long long frames = WriteScript(play.strokes, play.input, solution.value("frames", 900), play.dir / "input.jsonl");
  std::vector<std::string> args = {"--headless", "--data-dir", (play.dir / "data").string(), "--scene",
                                   std::to_string(buildIndex), "--frames", std::to_string(frames), "--input",
                                   (play.dir / "input.jsonl").string(), "--report", (play.dir / "report.json").string()};
  if (!o.content.empty()) args.insert(args.end(), {"--content-dir", o.content});
  return args;
}

// Runs the plays, a few processes at a time; each gets its report (null when the run failed).
void RunAll(const Options& o, int buildIndex, const json& solution, std::vector<Play>& plays) {
  const size_t parallel = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
  size_t next = 0, done = 0;
  while (done < plays.size()) {
    while (next < plays.size() && next - done < parallel) {
      plays[next].pid = Spawn(o, Arguments(o, buildIndex, solution, plays[next]));
      ++next;
    }
    Play& play = plays[done++];
    if (int code = Wait(play.pid); code != 0) {
      std::cerr << "  " << play.name << ": the game ended with status " << code << "\n";
      play.report = nullptr;
      continue;
    }
    try {
      play.report = json::parse(ReadText(play.dir / "report.json"));
    } catch (const json::exception& e) {
      std::cerr << "  " << play.name << ": unreadable report: " << e.what() << "\n";
      play.report = nullptr;
    }
  }
}

json Press(long long after, const char* action) { return {{"after", after}, {"action", action}, {"state", "press"}}; }
json Release(long long after, const char* action) { return {{"after", after}, {"action", action}, {"state", "release"}}; }

// The cheats a player might try instead of drawing, each as the inputs after Play.
std::vector<Play> Cheats(const fs::path& dir, long long frames) {
  std::vector<Play> out;
  auto add = [&](const std::string& name, json input) {
    Play p;
    p.name = name;
    p.dir = dir / name;
    p.input = std::move(input);
    out.push_back(std::move(p));
  };
  add("play-alone", json::array());
  // Dismount at any moment: every tenth of a second over the first two seconds, then every half
  // second to four seconds (by then the rider has come to rest).
  for (long long f = 1; f <= 240; f += f < 120 ? 6 : 30)
    add("dismount-" + std::to_string(f), json::array({Press(f, "Dismount"), Release(f + 1, "Dismount")}));
  for (const char* tilt : {"TiltLeft", "TiltRight"}) {
    std::string t = tilt == std::string("TiltLeft") ? "left" : "right";
    add("hold-" + t, json::array({Press(1, tilt)}));
    json taps = json::array();
    for (long long f = 1; f < frames; f += 20) {
      taps.push_back(Press(f, tilt));
      taps.push_back(Release(f + 6, tilt));
    }
    add("tap-" + t, taps);
    for (long long f : {20, 45, 90})
      add("hold-" + t + "-dismount-" + std::to_string(f),
          json::array({Press(1, tilt), Press(f, "Dismount"), Release(f + 1, "Dismount")}));
  }
  return out;
}

// The lines of the solution's "mustFail" list, each with its own inputs after Play.
std::vector<Play> MustFail(const fs::path& dir, const json& solution) {
  std::vector<Play> out;
  for (const json& entry : solution.value("mustFail", json::array())) {
    Play p;
    p.name = entry.value("name", "must-fail-" + std::to_string(out.size() + 1));
    p.dir = dir / ("must-fail-" + std::to_string(out.size() + 1));
    p.strokes = entry.value("strokes", json::array());
    p.input = entry.value("input", json::array());
    out.push_back(std::move(p));
  }
  return out;
}

// Runs that must not complete the level: the names of those that did, and apart from them those
// that ended without a report, which prove nothing either way. Empty when all failed as they should.
std::string Completing(const std::vector<Play>& plays, const char* what) {
  std::string completed, unfinished;
  for (const Play& p : plays) {
    std::string& list = p.report.is_null() ? unfinished : completed;
    if (p.report.is_null() || p.report.value("Completed", false)) list += (list.empty() ? "" : ", ") + p.name;
  }
  std::string out = completed.empty() ? "" : what + completed;
  if (!unfinished.empty()) out += (out.empty() ? "" : "; ") + std::string("no report from: ") + unfinished;
  return out;
}

bool Matches(const json& report, const json& expect, std::string& why) {
  for (auto it = expect.begin(); it != expect.end(); ++it) {
    if (!report.contains(it.key())) {
      why = "the report has no " + it.key();
      return false;
    }
    if (report[it.key()] != it.value()) {
      why = it.key() + " is " + report[it.key()].dump() + ", expected " + it.value().dump();
      return false;
    }
  }
  return true;
}

// Every trick the solution names is scored at least as often as it says.
bool ScoredTricks(const json& report, const json& expected, std::string& why) {
  json scored = report.value("Tricks", json::object());
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    int got = scored.is_object() ? scored.value(it.key(), 0) : 0;
    if (got < it.value().get<int>()) {
      why = "scored " + std::to_string(got) + " x " + it.key() + ", expected at least " + it.value().dump();
      return false;
    }
  }
  return true;
}


// The drawing screen has no pan or zoom: a player draws only inside the camera's view at the start.
// At every window shape the visible width is at least the 16:9 one, so 1280x720 is the shape that
// shows the least; its view is the camera's half-height s tall and s * 16/9 wide.
constexpr int kDrawingWidth = 1280, kDrawingHeight = 720;
constexpr double kViewMargin = 1.0;  // world units, 20 px at 1280x720 for a half-height of 18: a point on the edge itself is drawn only by pressing on the window border

// A part of the drawing screen that takes presses, so that no stroke starts on it: pixels of the
// 1280x720 screen from its top left.
struct ScreenRect {
  std::string name;
  double left, top, right, bottom;
};

// The drawing screen's buttons as the game lays them out (its report's "DrawingButtons"), from a run
// at 1280x720 that closes the daily reward and waits on the drawing screen until the frame the first
// stroke of a play would start. Empty, with `why` set, when that run gives none.
std::vector<ScreenRect> DrawingButtons(const Options& o, int buildIndex, const fs::path& dir, std::string& why) {
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  std::ofstream(dir / "input.jsonl") << json{{"frame", kCloseDailyRewardFrame}, {"button", kDailyRewardClose}}.dump() << "\n";
  std::vector<std::string> args = {"--headless", "--data-dir", (dir / "data").string(), "--scene", std::to_string(buildIndex),
                                   "--frames", std::to_string(kFirstStrokeFrame), "--input", (dir / "input.jsonl").string(),
                                   "--report", (dir / "report.json").string(), "--size",
                                   std::to_string(kDrawingWidth) + "x" + std::to_string(kDrawingHeight)};
  if (!o.content.empty()) args.insert(args.end(), {"--content-dir", o.content});
  if (int code = Wait(Spawn(o, args)); code != 0) {
    why = "the game ended with status " + std::to_string(code);
    return {};
  }
  std::vector<ScreenRect> buttons;
  try {
    const json report = json::parse(ReadText(dir / "report.json"));
    for (const json& b : report.at("DrawingButtons"))
      buttons.push_back({b.at("name"), b.at("left"), b.at("top"), b.at("right"), b.at("bottom")});
  } catch (const json::exception& e) {
    why = std::string("no \"DrawingButtons\" in its report: ") + e.what();
    return {};
  }
  if (buttons.empty()) why = "its report lists none";
  return buttons;
}

struct DrawingView {
  double cx = 0, cy = 0, halfHeight = 0;
  double halfWidth() const { return halfHeight * kDrawingWidth / kDrawingHeight; }
};

// The "Main Camera" of a scene: its position and orthographic half-height.
std::optional<DrawingView> CameraView(const json& scene) {
  for (const json& o : scene.value("objects", json::array())) {
    if (o.value("name", "") != "Main Camera") continue;
    const json& pos = o.value("position", json::array());
    for (const json& c : o.value("components", json::array()))
      if (c.value("type", "") == "Camera" && pos.size() >= 2 && c.contains("orthographicSize"))
        return DrawingView{pos[0].get<double>(), pos[1].get<double>(), c["orthographicSize"].get<double>()};
  }
  return std::nullopt;
}

std::string Number(double v) {
  std::ostringstream s;
  s.precision(4);
  s << v;
  return s.str();
}

// Why a list of strokes cannot be drawn as written, or empty: each stroke is an array of at least
// two points, each point two numbers.
std::string StrokesProblem(const json& strokes, const std::string& where) {
  if (!strokes.is_array()) return where + " is not a list of strokes";
  for (size_t s = 0; s < strokes.size(); ++s) {
    const json& stroke = strokes[s];
    if (!stroke.is_array() || stroke.size() < 2) return where + " stroke " + std::to_string(s + 1) + " has fewer than two points";
    for (size_t i = 0; i < stroke.size(); ++i) {
      const json& p = stroke[i];
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
        return where + " stroke " + std::to_string(s + 1) + " point " + std::to_string(i + 1) + " is not two numbers";
    }
  }
  return "";
}

// The first badly formed stroke list of the solution (its own, then its must-fail lines'), or empty.
std::string SolutionProblem(const json& solution) {
  if (std::string why = StrokesProblem(solution.value("strokes", json::array()), "\"strokes\""); !why.empty()) return why;
  const json mustFail = solution.value("mustFail", json::array());
  for (size_t m = 0; m < mustFail.size(); ++m)
    if (!mustFail[m].is_object()) return "\"mustFail\" " + std::to_string(m + 1) + " is not an object";
    else if (std::string why = StrokesProblem(mustFail[m].value("strokes", json::array()), "\"mustFail\" " + std::to_string(m + 1));
        !why.empty())
      return why;
  return "";
}

// Whether a player can draw every stroke of the solution: each point inside the view, inset by the
// margin, and under no button. Otherwise `why` names the point farthest out of the view and by how
// much, or else the first point under a button.
bool Drawable(const DrawingView& view, const std::vector<ScreenRect>& buttons, const json& solution, std::string& why) {
  const json strokes = solution.value("strokes", json::array());
  const double left = view.cx - view.halfWidth() + kViewMargin, right = view.cx + view.halfWidth() - kViewMargin;
  const double bottom = view.cy - view.halfHeight + kViewMargin, top = view.cy + view.halfHeight - kViewMargin;
  const double unitsPerPixel = 2 * view.halfHeight / kDrawingHeight;
  auto name = [&](size_t s, size_t i) {
    return "stroke " + std::to_string(s + 1) + " point " + std::to_string(i + 1) + " (" + Number(strokes[s][i][0].get<double>()) +
           ", " + Number(strokes[s][i][1].get<double>()) + ")";
  };
  double worst = 0;
  int outsideCount = 0;
  std::string outside, covered;
  for (size_t s = 0; s < strokes.size(); ++s)
    for (size_t i = 0; i < strokes[s].size(); ++i) {
      const double x = strokes[s][i][0].get<double>(), y = strokes[s][i][1].get<double>();
      const double out = std::max({left - x, x - right, bottom - y, y - top});
      if (out > 0) {
        ++outsideCount;
        if (out > worst) worst = out, outside = name(s, i);
        continue;
      }
      // The point on the screen, from its top left.
      const double px = (x - (view.cx - view.halfWidth())) / unitsPerPixel, py = (view.cy + view.halfHeight - y) / unitsPerPixel;
      for (const ScreenRect& b : buttons)
        if (covered.empty() && px > b.left && px < b.right && py > b.top && py < b.bottom) {
          const double depth = std::min({px - b.left, b.right - px, py - b.top, b.bottom - py}) * unitsPerPixel;
          covered = name(s, i) + " lies under " + b.name + ", " + Number(depth) + " units in from its edge";
        }
    }
  if (outsideCount > 0) {
    why = outside + " lies " + Number(worst) + " units outside the drawing view x " + Number(left) + ".." + Number(right) +
          ", y " + Number(bottom) + ".." + Number(top) + " (" + std::to_string(outsideCount) + " points outside)";
    return false;
  }
  why = covered;
  return covered.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--level" && i + 1 < argc) o.onlyLevel = std::stoi(argv[++i]);
    else if (a == "--keep" && i + 1 < argc) o.keep = argv[++i];
    else positional.push_back(a);
  }
  if (positional.empty() || positional.size() > 2) {
    std::cerr << "usage: level-check PELLAVIA_BINARY [CONTENT_DIR] [--level N] [--keep DIR]\n";
    return 2;
  }
  o.binary = positional[0];
  o.content = positional.size() > 1 ? positional[1] : "";
  fs::path content = o.content.empty() ? fs::path(PELLAVIA_SOURCE_CONTENT_DIR) : fs::path(o.content);

  json build;
  try {
    build = json::parse(ReadText(content / "build.json"));
  } catch (const json::exception& e) {
    std::cerr << "level-check: " << (content / "build.json").string() << ": " << e.what() << "\n";
    return 2;
  }
  fs::path work = o.keep.empty() ? fs::temp_directory_path() / ("level-check-" + std::to_string(getpid())) : fs::path(o.keep);
  int failures = 0, checked = 0;
  const json& scenes = build["scenes"];
  for (size_t index = 0; index < scenes.size(); ++index) {
    std::string scene = fs::path(scenes[index].get<std::string>()).stem().string();
    if (scene.rfind("level", 0) != 0) continue;
    int number = std::stoi(scene.substr(6));
    if (o.onlyLevel >= 0 && number != o.onlyLevel) continue;
    ++checked;
    fs::path file = content / "solutions" / (scene + ".json");
    std::cout << scene << ": ";
    if (!fs::exists(file)) {
      std::cout << "FAIL (no reference solution " << file.string() << ")\n";
      ++failures;
      continue;
    }
    json solution;
    try {
      solution = json::parse(ReadText(file));
    } catch (const json::exception& e) {
      std::cout << "FAIL (" << file.string() << ": " << e.what() << ")\n";
      ++failures;
      continue;
    }
    std::string why = SolutionProblem(solution);
    if (!why.empty()) {
      std::cout << "FAIL (" << file.string() << ": " << why << ")\n";
      ++failures;
      continue;
    }
    json sceneJson;
    try {
      sceneJson = json::parse(ReadText(content / scenes[index].get<std::string>()));
    } catch (const json::exception& e) {
      std::cout << "FAIL (" << (content / scenes[index].get<std::string>()).string() << ": " << e.what() << ")\n";
      ++failures;
      continue;
    }
    std::optional<DrawingView> view = CameraView(sceneJson);
    if (!view) {
      std::cout << "FAIL (the scene has no \"Main Camera\" with a Camera: the drawing view is unknown)\n";
      ++failures;
      continue;
    }
    std::vector<ScreenRect> buttons = DrawingButtons(o, static_cast<int>(index), work / scene / "drawing-screen", why);
    if (buttons.empty()) {
      std::cout << "FAIL (the drawing screen's buttons are unknown: " << why << ")\n";
      ++failures;
      continue;
    }
    if (!Drawable(*view, buttons, solution, why)) {
      std::cout << "FAIL (the reference solution cannot be drawn: " << why << ")\n";
      ++failures;
      continue;
    }
    std::vector<Play> plays(2);
    plays[0].name = "solution";
    plays[1].name = "again";
    for (Play& p : plays) {
      p.dir = work / scene / p.name;
      p.strokes = solution.value("strokes", json::array());
      p.input = solution.value("input", json::array());
    }
    RunAll(o, static_cast<int>(index), solution, plays);
    const json& solved = plays[0].report;
    if (solved.is_null() || !Matches(solved, solution.value("expect", json{{"Completed", true}}), why) ||
        !ScoredTricks(solved, solution.value("tricks", json::object()), why)) {
      std::cout << "FAIL (the reference solution: " << (solved.is_null() ? "no report" : why) << ")\n";
      ++failures;
      continue;
    }
    if (plays[1].report != solved) {
      std::cout << "FAIL (the same solution played twice gave different reports)\n";
      ++failures;
      continue;
    }
    std::vector<Play> cheats = Cheats(work / scene, solution.value("frames", 900));
    if (solution.value("final", false)) cheats.resize(1);  // the ending level is only played through
    RunAll(o, static_cast<int>(index), solution, cheats);
    if (std::string cheated = Completing(cheats, "completed without drawing anything: "); !cheated.empty()) {
      std::cout << "FAIL (" << cheated << ")\n";
      ++failures;
      continue;
    }
    std::vector<Play> wrong = MustFail(work / scene, solution);
    RunAll(o, static_cast<int>(index), solution, wrong);
    if (std::string completed = Completing(wrong, "a line that must fail completed the level: "); !completed.empty()) {
      std::cout << "FAIL (" << completed << ")\n";
      ++failures;
      continue;
    }
    std::cout << "ok (score " << solved.value("Score", 0) << ", time " << solved.value("time", 0.0) << " s, tricks "
              << solved.value("Tricks", json::object()).dump() << ", " << cheats.size() << " cheats fail";
    if (!wrong.empty()) std::cout << ", " << wrong.size() << " must-fail lines fail";
    std::cout << ")\n";
  }
  if (o.keep.empty()) fs::remove_all(work);
  std::cout << (checked - failures) << " passed, " << failures << " failed\n";
  return failures == 0 && checked > 0 ? 0 : 1;
}
