// The real game, headless, where it cannot save: a data folder it may not write (run as an
// unprivileged user over a folder owned by root), a preferences database held by another copy, and
// a full disk (writes past a small size fail with EFBIG). The player is told once, on screen, and
// no saved file changes.
#include <gtest/gtest.h>
#include <grp.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
// The child's exit code when it cannot become the unprivileged user.
constexpr int kNoUnprivilegedUser = 77;

constexpr const char* kReadOnlyNotice = "Your progress will not be saved: the data folder can't be written.";
constexpr const char* kHeldNotice = "Your progress will not be saved: another copy of Pellavia is running.";
constexpr const char* kWriteFailedNotice =
    "Your progress could not be saved: the data folder can't be written (is the disk full?)";

struct Conditions {
  bool asNobody = false;
  rlim_t fileSizeLimit = 0;  // 0: none
};

struct Outcome {
  int exitCode = -1;
  std::string output;  // stdout and stderr
  nlohmann::json report;
};

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file of the folder: its bytes and its modification time.
using Snapshot = std::map<std::string, std::pair<std::string, fs::file_time_type>>;
Snapshot Take(const fs::path& dir, bool withLogs) {
  Snapshot s;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (!withLogs && e.path().extension() == ".log") continue;
    s[name] = {ReadAll(e.path()), fs::last_write_time(e.path())};
  }
  return s;
}

// A stroke of `points` points 0.54 apart along x, at height y, in world units; starts at `frame`.
void Stroke(std::vector<nlohmann::json>& lines, int& frame, float y, int points) {
  for (int i = 0; i < points; ++i)
    lines.push_back({{"frame", frame++}, {"pointer", i == 0 ? "down" : "move"}, {"x", 3.5 + 0.54 * i}, {"y", y}, {"space", "world"}});
  lines.push_back({{"frame", frame}, {"pointer", "up"}, {"x", 3.5 + 0.54 * (points - 1)}, {"y", y}, {"space", "world"}});
  frame += 3;
}

class SaveSafety : public ::testing::Test {
 protected:
  SaveSafety() {
    std::string tmpl = (fs::temp_directory_path() / "pellavia-save-safety-XXXXXX").string();
    base_ = mkdtemp(tmpl.data());
    fs::permissions(base_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    data_ = base_ / "data";
    out_ = base_ / "out";
    fs::create_directories(data_);
    fs::create_directories(out_);
    fs::permissions(out_, fs::perms::all);  // the unprivileged run writes its report here
  }
  ~SaveSafety() override {
    fs::permissions(data_, fs::perms::owner_all);
    fs::remove_all(base_);
  }

  // Level 1 (build index 3) for `frames` frames with the script's lines, under the conditions.
  Outcome Play(const std::vector<nlohmann::json>& lines, int frames, Conditions c = {}) {
    const std::string input = (out_ / "input.jsonl").string(), report = (out_ / "report.json").string();
    {
      std::ofstream script(input);
      for (const auto& line : lines) script << line.dump() << "\n";
    }
    fs::permissions(input, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    fs::remove(report);
    std::vector<std::string> args = {PELLAVIA_BINARY, "--headless", "--scene", "3", "--data-dir", data_.string(),
                                     "--frames", std::to_string(frames), "--input", input, "--report", report};
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + out_.string()};
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    for (auto& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(pipeFds[1], STDOUT_FILENO);
      dup2(pipeFds[1], STDERR_FILENO);
      close(pipeFds[0]);
      close(pipeFds[1]);
      if (c.fileSizeLimit > 0) {
        // Ignored signals stay ignored across exec, so a write past the limit fails with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = c.fileSizeLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (c.asNobody && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0 || getuid() != kNobody))
        _exit(kNoUnprivilegedUser);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(pipeFds[1]);
    Outcome o;
    std::array<char, 4096> buf{};
    for (ssize_t n; (n = read(pipeFds[0], buf.data(), buf.size())) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      o.output.append(buf.data(), static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (fs::exists(report)) o.report = nlohmann::json::parse(ReadAll(report), nullptr, false);
    return o;
  }

  // A player's progress: the first day's reward taken and six strokes drawn and saved (a level file
  // of about 3 KB).
  void MakeProgress() {
    std::vector<nlohmann::json> lines = {{{"frame", 5}, {"button", "GameManager/PopupCanvas/DailyPopup/Placeholder/Close"}}};
    int frame = 30;
    for (float y : {-0.1f, 1.2f, 2.4f, 3.6f, 4.8f, 6.0f}) Stroke(lines, frame, y, 15);  // 84 of the 100 ink
    Outcome o = Play(lines, frame + 10);
    ASSERT_EQ(o.exitCode, 0) << o.output;
    ASSERT_EQ(o.report["LevelLines"], 6) << o.output;
    ASSERT_TRUE(o.report["SaveNotice"].is_null());
    ASSERT_TRUE(fs::exists(data_ / "LevelsData.pv"));
  }

  // Moves the stored time of the last level load back, as if that load were `seconds` earlier.
  void MoveLastOpenedBack(int seconds) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data_ / "prefs.db").c_str(), &db), SQLITE_OK);
    const std::string update = "UPDATE prefs SET value = CAST(CAST(value AS INTEGER) - " +
                               std::to_string(seconds * 10'000'000LL) + " AS TEXT) WHERE key = 'LastOpened'";
    EXPECT_EQ(sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    EXPECT_EQ(sqlite3_changes(db), 1) << "a level load stores LastOpened";
    sqlite3_close(db);
  }

  fs::path base_, data_, out_;
};

TEST_F(SaveSafety, AReadOnlyDataFolderIsToldOnceOnScreenAndStaysAsItWas) {
  ASSERT_NO_FATAL_FAILURE(MakeProgress());
  fs::permissions(data_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);  // 0555, owned by root
  const Snapshot before = Take(data_, /*withLogs=*/true);
  std::vector<nlohmann::json> lines;
  int frame = 20;
  Stroke(lines, frame, 7.2f, 10);  // ignored behind the pop-up, or drawn and not saved
  Outcome o = Play(lines, frame + 10, {.asNobody = true});
  if (o.exitCode == kNoUnprivilegedUser) GTEST_SKIP() << "cannot switch to uid/gid 65534 here";
  ASSERT_EQ(o.exitCode, 0) << o.output;
  EXPECT_EQ(o.report["SaveNotice"], kReadOnlyNotice) << o.output;
  EXPECT_EQ(o.report["Popup"], "info") << "the message is on screen";
  EXPECT_EQ(o.report["LevelLines"], 6) << "the saved drawing was read";
  EXPECT_EQ(Occurrences(o.output, "saves nothing"), 1u) << o.output;
  EXPECT_TRUE(Take(data_, true) == before) << "no file of the folder changed";
}

TEST_F(SaveSafety, ADatabaseHeldByAnotherCopyIsToldOnceOnScreenAndNoSaveFileChanges) {
  ASSERT_NO_FATAL_FAILURE(MakeProgress());
  // The logs are the only files a copy that saves nothing still appends to. Taken before the lock:
  // closing any descriptor of a file drops the process's locks on it.
  const Snapshot before = Take(data_, /*withLogs=*/false);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((data_ / "prefs.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT 1 FROM prefs; COMMIT;", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  std::vector<nlohmann::json> lines = {{{"frame", 10}, {"button", "GameManager/PopupCanvas/InfoPopup/Placeholder/Close"}}};
  int frame = 40;
  Stroke(lines, frame, 7.2f, 10);
  Outcome o = Play(lines, frame + 10);
  sqlite3_close(other);
  ASSERT_EQ(o.exitCode, 0) << o.output;
  EXPECT_EQ(o.report["SaveNotice"], kHeldNotice) << o.output;
  EXPECT_EQ(o.output.find("InfoPopup/Placeholder/Close\""), std::string::npos) << "the pop-up was there to close\n" << o.output;
  EXPECT_EQ(o.report["LevelLines"], 7) << "the game is played as usual";
  EXPECT_TRUE(Take(data_, false) == before) << "no save file changed";
}

TEST_F(SaveSafety, AFullDiskIsReportedOnceAndLosesNothing) {
  ASSERT_NO_FATAL_FAILURE(MakeProgress());
  // Every level load stores the time to the second, so whether this run has preferences to write
  // would depend on the clock passing a second between the two runs: a minute back makes it always.
  ASSERT_NO_FATAL_FAILURE(MoveLastOpenedBack(60));
  const std::size_t levelsBytes = fs::file_size(data_ / "LevelsData.pv");
  // Below the level file and a page of the preferences' log (4 KiB), above the run's report (2.3 KB).
  constexpr rlim_t kLimit = 3072;
  ASSERT_GT(levelsBytes, kLimit) << "the progress is too small to fail to save";
  const Snapshot before = Take(data_, /*withLogs=*/false);
  // The level load's preferences fail to flush at once and the message opens; once it is closed,
  // the level file's save fails too, and nothing more is shown.
  std::vector<nlohmann::json> lines = {{{"frame", 10}, {"button", "GameManager/PopupCanvas/InfoPopup/Placeholder/Close"}}};
  int frame = 40;
  Stroke(lines, frame, 7.2f, 10);
  lines.push_back({{"frame", frame + 25}, {"button", "GameManager/DrawingCanvas/Undo/TouchDetect"}});  // fails again
  lines.push_back({{"frame", frame + 35}, {"button", "GameManager/DrawingCanvas/Redo/TouchDetect"}});  // and again
  Outcome o = Play(lines, frame + 50, {.fileSizeLimit = kLimit});
  ASSERT_EQ(o.exitCode, 0) << o.output;
  EXPECT_EQ(o.report["SaveNotice"], kWriteFailedNotice) << o.output;
  EXPECT_EQ(o.output.find("InfoPopup/Placeholder/Close\""), std::string::npos) << "the pop-up was there to close\n" << o.output;
  EXPECT_TRUE(o.report["Popup"].is_null()) << "told once: later failures open no second pop-up";
  EXPECT_EQ(o.report["LevelLines"], 7);
  EXPECT_EQ(Occurrences(o.output, "save file not written"), 1u) << "three failed saves, one warning\n" << o.output;
  EXPECT_EQ(Occurrences(o.output, "preferences not saved"), 1u) << "a flush failing every frame, one warning\n" << o.output;
  EXPECT_EQ(Occurrences(o.output, "warning: "), 2u) << "and nothing else to warn of\n" << o.output;
  EXPECT_TRUE(Take(data_, false) == before) << "the saved progress is intact";

  Outcome next = Play({}, 10);
  ASSERT_EQ(next.exitCode, 0) << next.output;
  EXPECT_EQ(next.report["LevelLines"], 6) << "the next run finds the progress as it was saved";
  EXPECT_EQ(next.report["DaysInRow"], 1);
  EXPECT_TRUE(next.report["SaveNotice"].is_null());
}

}  // namespace
