// level-check: plays every level's reference solution headless and fails when a level cannot be
// completed with it, when two plays of it differ, or when the level can be completed without drawing.
//
//   level-check PELLAVIA_BINARY [CONTENT_DIR] [--level N] [--keep DIR]
//
// A solution is content/solutions/<scene>.json:
//   {"strokes": [[[x, y], [x, y], ...], ...],      world units, drawn one point per frame
//    "input": [{"after": 20, "action": "TiltRight", "state": "press"}, ...],   frames after Play
//    "frames": 900,                                  frames to run after Play
//    "expect": {"Completed": true}}                  report fields the run must end with
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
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

// The input script of a solution; returns the frame count of the whole run.
long long WriteScript(const json& solution, bool withStrokes, const fs::path& out) {
  std::ofstream script(out);
  long long frame = kFirstStrokeFrame;
  auto line = [&](json j) { script << j.dump() << "\n"; };
  line({{"frame", kCloseDailyRewardFrame}, {"button", kDailyRewardClose}});
  if (withStrokes)
    for (const json& stroke : solution.value("strokes", json::array())) {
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
  for (const json& e : solution.value("input", json::array())) {
    json j = e;
    j["frame"] = play + e.at("after").get<long long>();
    j.erase("after");
    line(j);
  }
  return play + solution.value("frames", 900);
}

int Run(const Options& o, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(o.binary.c_str()));
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, o.binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs one attempt and returns its report (null when the run failed).
json Attempt(const Options& o, int buildIndex, const json& solution, bool withStrokes, const fs::path& dir) {
  fs::remove_all(dir);  // a kept folder from an earlier check must not lend its saved drawing
  fs::create_directories(dir / "data");
  long long frames = WriteScript(solution, withStrokes, dir / "input.jsonl");
  std::vector<std::string> args = {"--headless", "--data-dir", (dir / "data").string(), "--scene",
                                   std::to_string(buildIndex), "--frames", std::to_string(frames), "--input",
                                   (dir / "input.jsonl").string(), "--report", (dir / "report.json").string()};
  if (!o.content.empty()) args.insert(args.end(), {"--content-dir", o.content});
  if (int code = Run(o, args); code != 0) {
    std::cerr << "  the game ended with status " << code << "\n";
    return nullptr;
  }
  try {
    return json::parse(ReadText(dir / "report.json"));
  } catch (const json::exception& e) {
    std::cerr << "  unreadable report: " << e.what() << "\n";
    return nullptr;
  }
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
    std::string why;
    json solved = Attempt(o, static_cast<int>(index), solution, true, work / scene / "solution");
    if (solved.is_null() || !Matches(solved, solution.value("expect", json{{"Completed", true}}), why)) {
      std::cout << "FAIL (the reference solution: " << (solved.is_null() ? "no report" : why) << ")\n";
      ++failures;
      continue;
    }
    json again = Attempt(o, static_cast<int>(index), solution, true, work / scene / "again");
    if (again != solved) {
      std::cout << "FAIL (the same solution played twice gave different reports)\n";
      ++failures;
      continue;
    }
    json empty = Attempt(o, static_cast<int>(index), solution, false, work / scene / "empty");
    if (empty.is_null() || empty.value("Completed", false)) {
      std::cout << "FAIL (completed without drawing anything)\n";
      ++failures;
      continue;
    }
    std::cout << "ok (score " << solved.value("Score", 0) << ", time " << solved.value("time", 0.0) << " s)\n";
  }
  if (o.keep.empty()) fs::remove_all(work);
  std::cout << (checked - failures) << " passed, " << failures << " failed\n";
  return failures == 0 && checked > 0 ? 0 : 1;
}
