/*
 * Runs the built game as a child process and checks its exit status, its output and the JSON
 * report it writes. The fixture gives a test a temp folder, where the test puts input lines and
 * content files before starting the game through the shell. The checks then look for fixed pieces
 * of text in what came back. Runs that must fail are expected to end with status 2 and a message
 * naming the cause.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct RunResult {
  int status;
  std::string output;
};

RunResult RunGame(const std::string& args) {
  // popen captures stdout only, so stderr is joined to it; error messages are found whichever
  // stream they were printed to.
  std::string cmd = std::string(PELLAVIA_BINARY) + " " + args + " 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
  int status = pclose(pipe);
  // pclose returns a packed wait status, and WEXITSTATUS takes the exit code out of it.
  return {WEXITSTATUS(status), out};
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct HeadlessRun : ::testing::Test {
  // The process id keeps test processes running side by side out of each other's folders.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pellavia-run-" + std::to_string(getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Path(const std::string& name) { return (dir / name).string(); }
  // A content folder whose build list holds only the demo scene.
  std::string DemoContent() {
    // copy_file does not create folders, so the target folder has to exist first.
    std::filesystem::create_directories(dir / "demo/scenes");
    std::filesystem::copy_file(std::string(PELLAVIA_SOURCE_CONTENT_DIR) + "/scenes/demo.json", dir / "demo/scenes/demo.json");
    Write("demo/build.json", R"({"scenes": ["scenes/demo.json"]})");
    return "--content-dir " + Path("demo");
  }
  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // path is handed out. Subfolders in the name must already exist.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(Path(name)) << text;
    return Path(name);
  }
};

TEST_F(HeadlessRun, SameInputGivesIdenticalReports) {
  // Down and up at the same point make the one click expected below, and the press at frame 9
  // makes the one continue.
  std::string input = Write("in.jsonl",
                            "{\"frame\": 3, \"pointer\": \"down\", \"x\": 100, \"y\": 100}\n"
                            "{\"frame\": 4, \"pointer\": \"up\", \"x\": 100, \"y\": 100}\n"
                            "{\"frame\": 9, \"action\": \"Continue\", \"state\": \"press\"}\n");
  std::string content = DemoContent();
  std::string reports[2];
  for (int i = 0; i < 2; ++i) {
    // Each run gets its own data folder, so nothing the first run stores can change the second.
    std::string data = Path("data" + std::to_string(i));
    std::string report = Path("r" + std::to_string(i) + ".json");
    RunResult r = RunGame(content + " --headless --data-dir " + data + " --frames 130 --input " + input + " --report " + report);
    ASSERT_EQ(r.status, 0) << r.output;
    reports[i] = Slurp(report);
  }
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_NE(reports[0].find("\"frames\": 130"), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("\"DemoClicks\": 1"), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("\"DemoContinues\": 1"), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("\"DemoHeartbeats\": 2"), std::string::npos) << reports[0];
}

TEST_F(HeadlessRun, MalformedInputLineStopsWithItsLineNumber) {
  // The first line is valid and the second has a number where a word belongs, so the reported
  // line, counted from 1, must be 2.
  std::string input = Write("bad.jsonl", "{\"frame\": 1, \"action\": \"Undo\", \"state\": \"press\"}\n{\"frame\": 2, \"pointer\": 5}\n");
  RunResult r = RunGame("--headless --data-dir " + Path("d") + " --frames 5 --input " + input);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("bad.jsonl:2"), std::string::npos) << r.output;
}

TEST_F(HeadlessRun, InputThatCannotBeReadInFullStopsWithStatus2) {
  struct Case {
    std::string input;
    const char* mention;
  };
  // 1e999 is beyond the range of a double, and /dev/zero never ends, so reading has to stop at a
  // size limit.
  const Case cases[] = {
      {Write("huge.jsonl", "{\"frame\": 1, \"pointer\": \"down\", \"x\": 1e999, \"y\": 0}\n"), "huge.jsonl:1"},
      {"/dev/zero", "larger than"},
  };
  for (const Case& c : cases) {
    RunResult r = RunGame("--headless --data-dir " + Path("d") + " --frames 5 --input " + c.input);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.mention), std::string::npos) << r.output;
  }
}

TEST_F(HeadlessRun, ObjectsNestedTooDeeplyFailWithAClearMessage) {
  std::filesystem::create_directories(dir / "content/scenes");
  Write("content/build.json", R"({"scenes": ["scenes/x.json"]})");
  std::string scene = R"({"objects": [)";
  // Every pass opens an object and an array, and the next loop closes as many, so the text is
  // balanced and only its depth is at fault.
  for (int i = 0; i < 20000; ++i) scene += R"({"name": "o", "children": [)";
  for (int i = 0; i < 20000; ++i) scene += "]}";
  Write("content/scenes/x.json", scene + "]}");
  RunResult r = RunGame("--headless --data-dir " + Path("d") + " --content-dir " + Path("content") + " --frames 5");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("scenes/x.json: not valid JSON (nested deeper than"), std::string::npos) << r.output;
}

TEST_F(HeadlessRun, ABrokenSceneFailsToStartWithAClearMessage) {
  std::filesystem::create_directories(dir / "content/scenes");
  Write("content/build.json", R"({"scenes": ["scenes/x.json"]})");
  // The component leaves out its fields; the message must lead from file to object, component and
  // field.
  Write("content/scenes/x.json", R"({"objects": [{"name": "Spin", "components": [{"type": "DemoSpinner"}]}]})");
  RunResult r = RunGame("--headless --data-dir " + Path("d") + " --content-dir " + Path("content") + " --frames 5");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("scenes/x.json: object \"Spin\", component \"DemoSpinner\", field \"Follow\""), std::string::npos)
      << r.output;
}

TEST_F(HeadlessRun, BadOptionsPrintUsage) {
  RunResult r = RunGame("--frames lots");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("usage: pellavia"), std::string::npos);
}

}  // namespace
