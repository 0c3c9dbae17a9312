/*
 * Runs the engine's services on real files, pipes and child processes where they need them, and
 * checks the results or the error text. Tests that load settings or bindings write a file into a
 * temporary folder, name that folder with SetContentDir, load, and then call SetContentDir again,
 * because the content folder is shared by the whole process and would otherwise carry over into
 * later tests. Opener tests start a TestWorld and keep running frames, since the engine collects
 * finished children from its frame loop. Scripted input goes from text through InputScript::Parse
 * to Apply, which feeds an Input once a frame, after BeginFrame.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <nlohmann/json.hpp>

#include "TestWorld.h"
#include "engine/app/CommandLine.h"
#include "engine/app/InputScript.h"
#include "engine/core/Application.h"
#include "engine/core/Files.h"
#include "engine/core/Input.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

using namespace engine;
using engine::testkit::TempDir;

namespace {

// Writes the same path twice, so the second write has an existing file to replace. The explicit
// length 9 matters: built from the literal alone, the string would stop at the zero byte and hold
// only "new", and the test would no longer show that binary data survives.
TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
  TempDir dir;
  std::string path = dir.path() + "/PlayerData.pv";
  ASSERT_TRUE(files::WriteFileAtomic(path, "old contents").ok());
  ASSERT_TRUE(files::WriteFileAtomic(path, std::string("new\0bytes", 9)).ok());
  EXPECT_EQ(files::ReadFile(path).value(), std::string("new\0bytes", 9));
  // One entry is left, the target itself. A default-made directory_iterator is the end of the
  // range, so the distance counts the folder's entries.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Relies on the temporary name being the target path plus ".tmp-" and this process's id. If
// WriteFileAtomic names it differently, the folder made here blocks nothing, the write succeeds
// and the test fails.
TEST(Files, FailedWriteKeepsTheOldFile) {
  TempDir dir;
  std::string path = dir.path() + "/save";
  ASSERT_TRUE(files::WriteFileAtomic(path, "keep me").ok());
  // The temporary file's name is taken by a folder, so the write cannot even start.
  std::filesystem::create_directory(path + ".tmp-" + std::to_string(getpid()));
  Status s = files::WriteFileAtomic(path, "lost");
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(files::ReadFile(path).value(), "keep me");
}

// Covers two things that may already sit under the temporary name: a link to another file, and a
// longer leftover file. Neither may influence what ends up at the target, and the file behind the
// link must keep its contents.
TEST(Files, AtomicWriteNeverWritesThroughALinkOrIntoAStaleTemporaryFile) {
  TempDir dir;
  std::string path = dir.path() + "/save";
  std::string victim = dir.Write("victim", "untouched");
  std::string tmp = path + ".tmp-" + std::to_string(getpid());
  std::filesystem::create_symlink(victim, tmp);
  // Opening the temporary name without care would follow the link and overwrite the victim.
  // Renaming the link into place would leave the target as a link, so both outcomes are checked.
  ASSERT_TRUE(files::WriteFileAtomic(path, "first").ok());
  EXPECT_EQ(files::ReadFile(victim).value(), "untouched");
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  dir.Write("save.tmp-" + std::to_string(getpid()), std::string(1000, 'x'));  // a killed write's leftover
  // The leftover holds 1000 bytes and "second" only 6. Writing over it without emptying it first
  // would leave 994 bytes of 'x' behind the new text, which the full comparison below would show.
  ASSERT_TRUE(files::WriteFileAtomic(path, "second").ok());
  EXPECT_EQ(files::ReadFile(path).value(), "second");
}

// A pipe can't be replaced by renaming a file over it without cutting off its reader, so the write
// has to go into the pipe directly. Each end's open waits for the other, which is why the reader
// needs its own thread.
TEST(Files, AWriteToAPipeGoesThroughItAndLeavesThePipeInPlace) {
  TempDir dir;
  std::string path = dir.path() + "/report";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = files::ReadFile(path).value(); });  // opening blocks until the writer comes
  Status s = files::WriteFileAtomic(path, "{\"frames\": 1}");
  // The join comes before any look at received, because the reader thread assigns it.
  reader.join();
  EXPECT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(received, "{\"frames\": 1}");
  EXPECT_TRUE(std::filesystem::is_fifo(path)) << "not replaced by a file";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file";
  EXPECT_FALSE(files::WriteFileAtomic(dir.path(), "x").ok()) << "a folder is refused";
}

// A temporary file counts as stale only when the number at the end of its name is the id of a
// process that no longer runs. The three files stand for a dead process, a running one and a name
// with no number in it.
TEST(Files, StaleTemporaryFilesOfDeadProcessesAreRemoved) {
  TempDir dir;
  pid_t child = fork();
  // _exit ends the child at once, without running the exit handlers or flushing the output buffers
  // it copied from the test process.
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  // Until the parent waits for it, an ended child stays in the process table and its id still
  // counts as existing.
  waitpid(child, nullptr, 0);  // a process id that is certainly not running now
  std::string dead = dir.Write("PlayerData.pv.tmp-" + std::to_string(child), "half");
  std::string live = dir.Write("LevelsData.pv.tmp-1", "pid 1 runs");  // init is always running
  std::string kept = dir.Write("notes.tmp-abc", "not ours");
  // The result is the number of files removed: only the dead child's.
  EXPECT_EQ(files::RemoveStaleTempFiles(dir.path()), 1);
  EXPECT_FALSE(files::Exists(dead));
  EXPECT_TRUE(files::Exists(live));
  EXPECT_TRUE(files::Exists(kept));
}

// The limit is inclusive: a file of 2000 bytes passes a limit of 2000 and is refused at 1999. The
// refusal is an error that names the limit, not a shortened read.
TEST(Files, ReadWithALimitRefusesLargerFilesBeforeReading) {
  TempDir dir;
  std::string path = dir.Write("big", std::string(2000, 'x'));
  EXPECT_TRUE(files::ReadFile(path, 2000).ok());
  auto refused = files::ReadFile(path, 1999);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("larger than 1999 bytes"), std::string::npos) << refused.error();
}

// Two damaged files of the same name are moved aside one right after the other. The second must
// get a name of its own, or it would overwrite the first copy.
TEST(Files, MoveAsideKeepsEveryDamagedCopy) {
  TempDir dir;
  std::string path = dir.Write("LevelsData.pv", "junk");
  auto first = files::MoveAside(path);
  ASSERT_TRUE(first.ok());
  EXPECT_NE(first.value().find("LevelsData.pv.damaged-"), std::string::npos);
  EXPECT_FALSE(files::Exists(path));
  dir.Write("LevelsData.pv", "junk again");
  auto second = files::MoveAside(path);
  ASSERT_TRUE(second.ok());
  EXPECT_NE(first.value(), second.value());
}

// Refuses absolute paths, empty paths and paths that climb out. In "scenes/../../x" the first ".."
// only cancels "scenes", and the second leaves the content folder.
TEST(Files, ContentPathsStayInsideTheContentFolder) {
  EXPECT_TRUE(files::ContentPath("scenes/level_1.json").ok());
  EXPECT_FALSE(files::ContentPath("/etc/passwd").ok());
  EXPECT_FALSE(files::ContentPath("scenes/../../x").ok());
  EXPECT_FALSE(files::ContentPath("").ok());
}

struct UrlCase {
  const char* url;
  // The answer expected from IsSafeUrl.
  bool safe;
};
class Urls : public ::testing::TestWithParam<UrlCase> {};
TEST_P(Urls, OnlyRealLinksAreOpened) { EXPECT_EQ(IsSafeUrl(GetParam().url), GetParam().safe) << GetParam().url; }
// Web and mail schemes pass, whatever their letter case. "httpx" shows that matching the first
// letters of a scheme isn't enough, "https:" that something must follow it, and the cases with a
// leading dash cover text that an opener program could take for an option. A line break refuses an
// address that otherwise starts well.
INSTANTIATE_TEST_SUITE_P(Application, Urls,
                         ::testing::Values(UrlCase{"https://example.org/a?b=c&d", true},
                                           UrlCase{"HTTP://example.org", true}, UrlCase{"mailto:a@b.c", true},
                                           UrlCase{"market://details?id=x", false}, UrlCase{"file:///etc/passwd", false},
                                           UrlCase{"javascript:alert(1)", false}, UrlCase{"httpx://x", false},
                                           UrlCase{"--help", false}, UrlCase{"-https://x", false},
                                           UrlCase{"no scheme", false}, UrlCase{"https://x\nrm -rf", false},
                                           UrlCase{"https:", false}, UrlCase{"", false}));

// Frames go on while openers run; each is collected at a frame's end once it has exited.
void WaitForOpeners(testkit::TestWorld& world) {
  using namespace std::chrono_literals;
  // The frame count bounds the wait: 10000 rounds of at least 1 ms give openers ten seconds or
  // more, after which the check below fails instead of the test looping forever.
  for (int frame = 0; frame < 10000 && world.engine->childrenRunning() > 0; ++frame) {
    world.Frames(1);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(world.engine->childrenRunning(), 0u);
}

// OpenURL must return while its child is still blocked. The opener script is stuck opening the
// gate pipe, so it can't finish early and make the test pass by chance.
TEST(Application, ASlowOpenerDoesNotHoldUpTheGame) {
  TempDir dir;
  std::string gate = dir.path() + "/gate";
  ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
  // Blocks until the test opens the gate: as slow as an opener can be.
  std::string opener = dir.Write("opener.sh", "#!/bin/sh\nread line < " + gate + "\n");
  // The script is started as a program, so it needs the execute permission.
  chmod(opener.c_str(), 0755);
  // Declared after the folder, so the world is destroyed first, while the script and the pipe
  // still exist.
  testkit::TestWorld world({{"s", R"({"objects": []})"}});
  world.engine->settings().Set("opener", opener);
  ASSERT_TRUE(Application::OpenURL("https://example.org").ok());
  world.Frames(3);
  EXPECT_EQ(world.engine->childrenRunning(), 1u) << "still running, and the game went on";
  // Opening the pipe for writing waits until the script has it open for reading. The temporary
  // stream closes at the end of the statement, which flushes the line the script is waiting for.
  std::ofstream(gate) << "go\n";
  WaitForOpeners(world);
}

// The opener prints each argument in its own pair of brackets, so the output shows where arguments
// were split. An address cut at its space would give two pairs.
TEST(Application, OpenUrlPassesTheAddressAsOneArgumentWithoutAShell) {
  TempDir dir;
  std::string out = dir.path() + "/args";
  std::string opener = dir.Write("opener.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > " + out + "\n");
  chmod(opener.c_str(), 0755);
  testkit::TestWorld world({{"s", R"({"objects": []})"}});
  world.engine->settings().Set("opener", opener);
  // The address holds a space, a semicolon, a command substitution and backquotes. A shell would
  // split it or run parts of it, while a direct start hands it over unchanged.
  ASSERT_TRUE(Application::OpenURL("https://x.org/?q=a b;$(touch pwned)&r=`id`").ok());
  // The output file is complete only after the opener has exited, so the wait must come before the
  // read.
  WaitForOpeners(world);
  EXPECT_EQ(files::ReadFile(out).value(), "[https://x.org/?q=a b;$(touch pwned)&r=`id`]");
  EXPECT_FALSE(files::Exists(dir.path() + "/pwned"));
  EXPECT_FALSE(Application::OpenURL("--version").ok());
  EXPECT_EQ(Application::platform(), "android");
}

struct ScriptCase {
  // Becomes the last part of the test's name, so it must be unique here and use only letters,
  // digits and underscores.
  const char* name;
  const char* text;
  // Text the error must contain, such as a file and line ("in.jsonl:2") or the offending field.
  const char* mention;  // empty: valid
};
class Scripts : public ::testing::TestWithParam<ScriptCase> {};
TEST_P(Scripts, MalformedLinesNameTheLine) {
  auto r = app::InputScript::Parse(GetParam().text, "in.jsonl");
  // A first character that is the terminator means an empty mention, so the script has to parse.
  if (!*GetParam().mention) {
    EXPECT_TRUE(r.ok()) << r.error();
    return;
  }
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find(GetParam().mention), std::string::npos) << r.error();
}
// Kept at namespace scope because the case below stores only a pointer from c_str(), which must
// stay valid until the tests have run.
const std::string kLongLine = "{\"frame\": 1, \"text\": \"" + std::string(70000, 'a') + "\"}";
// Blank lines are skipped but still counted, and frames count from 1. The two number cases fail
// for different reasons: 1e999 doesn't fit a double at all, while -1e300 does but is far beyond a
// float's limit of about 3.4e38. The nested case puts five arrays inside the line's object, six
// levels in all. The last argument turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    InputScript, Scripts,
    ::testing::Values(
        ScriptCase{"valid",
                   "{\"frame\": 1, \"pointer\": \"down\", \"x\": 1, \"y\": 2, \"space\": \"world\"}\n\n"
                   "{\"frame\": 2, \"action\": \"Undo\", \"state\": \"press\"}\n{\"frame\": 3, \"button\": \"Hub/Play\"}\n",
                   ""},
        ScriptCase{"not_json", "{\"frame\": 1, \"pointer\": \"down\", \"x\": 1, \"y\": 2}\n{\"frame\": 2,\n", "in.jsonl:2"},
        ScriptCase{"no_frame", "{\"pointer\": \"up\", \"x\": 1, \"y\": 2}", "in.jsonl:1"},
        ScriptCase{"frame_zero", "{\"frame\": 0, \"pointer\": \"up\", \"x\": 1, \"y\": 2}", "from 1"},
        ScriptCase{"bad_pointer", "{\"frame\": 1, \"pointer\": \"click\", \"x\": 1, \"y\": 2}", "\"down\", \"move\" or \"up\""},
        ScriptCase{"no_coordinates", "{\"frame\": 1, \"pointer\": \"down\"}", "\"x\" and \"y\""},
        ScriptCase{"bad_space", "{\"frame\": 1, \"pointer\": \"down\", \"x\": 1, \"y\": 2, \"space\": \"uv\"}", "\"space\""},
        ScriptCase{"bad_state", "{\"frame\": 1, \"action\": \"Undo\", \"state\": \"hold\"}", "\"state\""},
        ScriptCase{"two_kinds", "{\"frame\": 1, \"action\": \"Undo\", \"button\": \"A\"}", "exactly one"},
        ScriptCase{"unknown_field", "{\"frame\": 1, \"button\": \"A\", \"force\": 3}", "\"force\""},
        ScriptCase{"focus_text_key",
                   "{\"frame\": 1, \"focus\": \"NameInput\"}\n{\"frame\": 2, \"text\": \"Ad\u00e9\"}\n"
                   "{\"frame\": 3, \"key\": \"Escape\", \"state\": \"press\"}\n",
                   ""},
        ScriptCase{"key_without_state", "{\"frame\": 1, \"key\": \"Escape\"}", "\"state\""},
        ScriptCase{"empty_focus", "{\"frame\": 1, \"focus\": \"\"}", "object path or name"},
        ScriptCase{"text_not_string", "{\"frame\": 1, \"text\": 5}", "\"text\" must be a string"},
        ScriptCase{"number_beyond_double", "{\"frame\": 1, \"pointer\": \"down\", \"x\": 1e999, \"y\": 2}", "out of range"},
        ScriptCase{"number_beyond_float", "{\"frame\": 1, \"pointer\": \"down\", \"x\": -1e300, \"y\": 2}", "within"},
        ScriptCase{"nested", "{\"frame\": 1, \"text\": [[[[[\"x\"]]]]]}", "nested deeper"},
        ScriptCase{"line_too_long", kLongLine.c_str(), "longer than"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file lists frames 2, 1, 2, so Apply has to pick events by frame number and not by position.
// Within frame 2 both events take effect, the pointer's and the action's.
TEST(InputScript, EventsApplyAtTheStartOfTheirFrameInFileOrder) {
  auto script = app::InputScript::Parse(
      "{\"frame\": 2, \"pointer\": \"up\", \"x\": 5, \"y\": 6}\n"
      "{\"frame\": 1, \"pointer\": \"down\", \"x\": 1, \"y\": 2}\n"
      "{\"frame\": 2, \"action\": \"Continue\", \"state\": \"press\"}\n",
      "s");
  ASSERT_TRUE(script.ok());
  Input in;
  // BeginFrame clears what lasted one frame only, such as pointerDown. It has to run before Apply,
  // or it would wipe the events just applied.
  in.BeginFrame();
  script->Apply(1, in);
  EXPECT_TRUE(in.pointerDown());
  EXPECT_TRUE(in.pointerHeld());
  in.BeginFrame();
  script->Apply(2, in);
  EXPECT_FALSE(in.pointerDown());
  EXPECT_TRUE(in.pointerUp());
  EXPECT_EQ(in.pointerPosition(), (Vector2{5, 6}));
  EXPECT_TRUE(in.GetActionDown("Continue"));
  // A third frame with no events: the press is no longer new, but without a release the action
  // stays held.
  in.BeginFrame();
  EXPECT_FALSE(in.GetActionDown("Continue"));
  EXPECT_TRUE(in.GetAction("Continue")) << "held until released";
}

// A scripted key goes through the loaded bindings to its action, so the bindings file has to be
// loaded before the script is applied. Text takes another way, into typedText, with no binding
// involved.
TEST(InputScript, KeysReachTheirActionsAndTextReachesTheTypedBuffer) {
  TempDir content;
  content.Write("input/bindings.json", R"({"Back": {"keys": ["Escape"]}, "Continue": {"keys": ["Return"]}})");
  files::SetContentDir(content.path());
  Input in;
  in.LoadBindings("");
  files::SetContentDir("");
  auto script = app::InputScript::Parse(
      "{\"frame\": 1, \"key\": \"Escape\", \"state\": \"press\"}\n"
      "{\"frame\": 1, \"text\": \"Zo\u00eb\"}\n"
      "{\"frame\": 2, \"key\": \"Escape\", \"state\": \"release\"}\n"
      "{\"frame\": 2, \"key\": \"Return\", \"state\": \"press\"}\n",
      "s");
  ASSERT_TRUE(script.ok()) << script.error();
  in.BeginFrame();
  script->Apply(1, in);
  EXPECT_TRUE(in.GetActionDown("Back"));
  EXPECT_EQ(in.typedText(), "Zo\xc3\xab");
  // The new frame also empties the typed text: after it, the buffer holds just the line break from
  // Return and nothing of the name typed in frame 1.
  in.BeginFrame();
  script->Apply(2, in);
  EXPECT_TRUE(in.GetActionUp("Back"));
  EXPECT_TRUE(in.GetActionDown("Continue"));
  EXPECT_EQ(in.typedText(), "\n") << "Return also ends a text input's editing";
}

// An action named in the player's file loses its default entry completely. Undo moves from Z to U
// and gains a button, and Z is left with no action instead of being merged in. Redo isn't named
// there, so it keeps its defaults.
TEST(InputBindings, PlayersFileReplacesDefaultsActionByAction) {
  TempDir content, data;
  content.Write("input/bindings.json", R"({"Undo": {"keys": ["Z"]}, "Redo": {"keys": ["Y"], "buttons": ["rightshoulder"]}})");
  data.Write("bindings.json", R"({"Undo": {"keys": ["U"], "buttons": ["x"]}})");
  files::SetContentDir(content.path());
  Input in;
  in.LoadBindings(data.path());
  files::SetContentDir("");
  EXPECT_EQ(in.ActionsForKey("U"), std::vector<std::string>{"Undo"});
  EXPECT_TRUE(in.ActionsForKey("Z").empty());
  EXPECT_EQ(in.ActionsForKey("Y"), std::vector<std::string>{"Redo"});
  EXPECT_EQ(in.ActionsForButton("x"), std::vector<std::string>{"Undo"});
}

TEST(CommandLine, ParsesTheHeadlessDriversOptions) {
  const char* argv[] = {"pellavia", "--headless", "--data-dir", "/tmp/d", "--scene", "3", "--frames", "120",
                        "--input", "in.jsonl", "--report", "r.json", "--screenshot", "s.png", "--size", "800x600"};
  // The count includes the program name: seven options with a value, --headless without one, and
  // the name make 16.
  auto o = app::ParseCommandLine(16, argv);
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->dataDir, "/tmp/d");
  EXPECT_EQ(o->scene, 3);
  EXPECT_EQ(o->frames, 120);
  EXPECT_EQ(o->width, 800);
  EXPECT_EQ(o->height, 600);
  // The four refusals are a count that isn't a number, a size without its height, an option whose
  // value is missing at the end, and an unknown option.
  const char* bad1[] = {"pellavia", "--frames", "ten"};
  const char* bad2[] = {"pellavia", "--size", "800"};
  const char* bad3[] = {"pellavia", "--scene"};
  const char* bad4[] = {"pellavia", "--fly"};
  EXPECT_FALSE(app::ParseCommandLine(3, bad1).ok());
  EXPECT_FALSE(app::ParseCommandLine(3, bad2).ok());
  EXPECT_FALSE(app::ParseCommandLine(2, bad3).ok());
  EXPECT_FALSE(app::ParseCommandLine(2, bad4).ok());
}

// nlohmann's parser throws on a number too large for a double, and very deep nesting can exhaust
// the stack, so both must come back as ordinary errors.
TEST(JsonText, RefusesWhatTheParserWouldThrowOrRecurseOn) {
  struct Case {
    std::string text;
    const char* mention;  // empty: parses
  };
  // The first text has brackets inside a string, which must not count as nesting. The depth limit
  // is inclusive: 256 open brackets parse, and 100000 are refused.
  const Case cases[] = {
      {R"({"a": [1, 2.5, "x]}{"]})", ""},
      {R"({"a": 1e999})", "out of range"},
      {"[-1e400]", "out of range"},
      {std::string(100000, '[') + std::string(100000, ']'), "nested deeper than 256"},
      {std::string(256, '[') + std::string(256, ']'), ""},
      {"{\"a\": ", "not valid JSON"},
  };
  for (const Case& c : cases) {
    // Only the first 40 characters go into failure messages, since one text is 200000 characters
    // long.
    auto doc = jsontext::Parse(c.text);
    if (!*c.mention) {
      EXPECT_TRUE(doc.ok()) << c.text.substr(0, 40) << ": " << doc.error();
      continue;
    }
    ASSERT_FALSE(doc.ok()) << c.text.substr(0, 40);
    EXPECT_NE(doc.error().find(c.mention), std::string::npos) << doc.error();
  }
}

// Two kinds of bad input: a file that doesn't parse is dropped whole with a logged message, while
// a file that parses but holds a value out of range loses only that value. The 50 in the same
// content file is still used.
TEST(Settings, BadFilesAndValuesOutOfRangeFallBackToDefaults) {
  TempDir content, data;
  content.Write("settings.json", R"({"physics.velocityIterations": 1e9, "physics.positionIterations": 2147483648,
                                     "httpTimeoutSeconds": 20, "iterations": 50})");
  data.Write("settings.json", R"({"platform": 1e999})");
  files::SetContentDir(content.path());
  // Capturing starts before Load so that the message about the broken file is caught.
  log::Capture capture;
  Settings s;
  s.Load(data.path());
  files::SetContentDir("");
  EXPECT_TRUE(capture.Contains("settings.json: not valid JSON (a number out of range")) << capture.text;
  EXPECT_EQ(s.GetString("platform", "android"), "android") << "the broken file is ignored";
  // 1e9 is a valid number but above the maximum of 100. The next value, 2147483648, is one more
  // than a 32-bit int can hold, so its range has to be checked before it is converted. Both calls
  // return the default given by the caller.
  EXPECT_EQ(s.GetIntIn("physics.velocityIterations", 8, 1, 100), 8);
  EXPECT_EQ(s.GetIntIn("physics.positionIterations", 3, 1, 100), 3);
  EXPECT_TRUE(capture.Contains("\"physics.velocityIterations\" must be a number from 1 to 100")) << capture.text;
  EXPECT_EQ(s.GetIntIn("iterations", 8, 1, 100), 50);
  EXPECT_EQ(s.GetIntIn("missing", 8, 1, 100), 8);
}

// The two files are merged by key: platform is in both and the data folder wins, while
// httpTimeoutSeconds, set only in the content folder, remains.
TEST(Settings, DataFolderOverridesContentKeyByKey) {
  TempDir content, data;
  content.Write("settings.json", R"({"platform": "android", "httpTimeoutSeconds": 15})");
  data.Write("settings.json", R"({"platform": "ios"})");
  files::SetContentDir(content.path());
  Settings s;
  s.Load(data.path());
  files::SetContentDir("");
  EXPECT_EQ(s.GetString("platform"), "ios");
  EXPECT_EQ(s.GetNumber("httpTimeoutSeconds"), 15);
  EXPECT_EQ(s.GetString("missing", "d"), "d");
}

}  // namespace
