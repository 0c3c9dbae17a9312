/*
 * Checks the preference store on a real SQLite file: typed reads with defaults, what reaches the
 * disk and when, and how it copes with damaged files, locks held by others, odd rows and a full
 * disk. Values live in memory until a flush, a frame end or a close writes them, so most tests
 * write, close and reopen with a new Prefs to see what was stored. Some go around Prefs and use
 * SQLite directly, either to prepare a bad file or to look at the raw table. A single Prefs can
 * hold the file for writing at a time, so tests close or destroy one before the next opens it,
 * except where the lock itself is tested.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "TestWorld.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

using namespace engine;
using engine::testkit::TempDir;

namespace {

TEST(Prefs, KindsDefaultsAndMismatchedReads) {
  TempDir dir;
  Prefs p;
  ASSERT_TRUE(p.Open(dir.path() + "/prefs.db").ok());
  EXPECT_EQ(p.GetInt("missing"), 0);
  EXPECT_EQ(p.GetFloat("missing"), 0.0f);
  EXPECT_EQ(p.GetString("missing"), "");
  EXPECT_EQ(p.GetInt("missing", 7), 7);
  p.SetInt("LastLevelOpened", 4);
  p.SetFloat("Volume", 0.25f);
  p.SetString("VelmoraID", "abc");
  // A stored kind is never converted: the int 4 read as a float gives 0, and the float read as a
  // string gives the caller's "x".
  EXPECT_EQ(p.GetFloat("LastLevelOpened"), 0.0f) << "another kind reads as the default";
  EXPECT_EQ(p.GetString("Volume", "x"), "x");
  EXPECT_TRUE(p.HasKey("Volume"));
  p.DeleteKey("Volume");
  EXPECT_FALSE(p.HasKey("Volume"));
}

TEST(Prefs, SurviveARestartAndKeepOnlyWhatWasFlushed) {
  TempDir dir;
  std::string path = dir.path() + "/prefs.db";
  {
    Prefs p;
    ASSERT_TRUE(p.Open(path).ok());
    p.SetInt("a", 1);
    p.SetFloat("b", 1.5f);
    p.SetString("c", "ünï");
    p.SetInt("gone", 3);
    ASSERT_TRUE(p.Flush().ok());
    // Deleted after the flush, so the file still holds the key at this point. Its absence after
    // reopening proves that the destructor writes pending deletions too.
    p.DeleteKey("gone");
  }  // closing flushes
  Prefs q;
  ASSERT_TRUE(q.Open(path).ok());
  EXPECT_EQ(q.GetInt("a"), 1);
  EXPECT_EQ(q.GetFloat("b"), 1.5f);
  EXPECT_EQ(q.GetString("c"), "ünï");
  EXPECT_FALSE(q.HasKey("gone"));
  // DeleteAll and the following set are both pending when Close writes them; their order must
  // hold, or "after" would be wiped along with the rest.
  q.DeleteAll();
  q.SetInt("after", 2);
  q.Close();
  Prefs r;
  ASSERT_TRUE(r.Open(path).ok());
  EXPECT_FALSE(r.HasKey("a"));
  EXPECT_EQ(r.GetInt("after"), 2);
}

TEST(Prefs, ACrashBetweenFramesLosesNothingOfEarlierFrames) {
  testkit::TestWorld probe({{"s", R"({"objects": []})"}});  // content folder for the child's engine
  TempDir data;
  // A child process is used because the test has to end an engine abruptly without ending the test
  // run itself.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    EngineOptions o;
    o.contentDir = probe.content.path();
    o.dataDir = data.path();
    // The child inherits a copy of the parent's engine and drops it first, so that just one engine
    // exists when its own is created.
    probe.engine.reset();
    Engine e(o);
    e.prefs().SetInt("frame1", 1);
    e.RunFrame(1.0 / 60);  // end of frame: written
    e.prefs().SetInt("frame2", 2);
    _exit(0);  // dies before the frame ends: no destructors, no exit flush
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // True for a normal exit and false for death by signal, so a child that really crashed is not
  // mistaken for the staged exit.
  ASSERT_TRUE(WIFEXITED(status));
  Prefs p;
  ASSERT_TRUE(p.Open(data.path() + "/prefs.db").ok());
  EXPECT_EQ(p.GetInt("frame1"), 1);
  // The second value was set after the last finished frame, so it existed only in the child's
  // memory.
  EXPECT_FALSE(p.HasKey("frame2"));
}

TEST(Prefs, OneTransactionPerFrameOnlyWhenSomethingChanged) {
  TempDir dir;
  Prefs p;
  ASSERT_TRUE(p.Open(dir.path() + "/prefs.db").ok());
  p.SetInt("n", 1);
  EXPECT_TRUE(p.dirty());
  ASSERT_TRUE(p.Flush().ok());
  EXPECT_FALSE(p.dirty());
  // The new value is compared with the one held, so a game that sets the same value every frame
  // causes no disk writes.
  p.SetInt("n", 1);
  EXPECT_FALSE(p.dirty()) << "writing the same value changes nothing";
}

TEST(Prefs, UnreadableDatabaseIsMovedAsideAndDefaultsApply) {
  TempDir dir;
  // A SQLite file begins with a fixed text header; a block of x's lacks it and cannot be opened as
  // a database.
  std::string path = dir.Write("prefs.db", std::string(4096, 'x'));
  log::Capture capture;
  Prefs p;
  // Open still succeeds: the bad file is renamed, not deleted, and an empty database takes its
  // place.
  ASSERT_TRUE(p.Open(path).ok());
  EXPECT_EQ(p.GetInt("anything"), 0);
  EXPECT_TRUE(capture.Contains("warning:"));
  int aside = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    aside += e.path().filename().string().rfind("prefs.db.damaged-", 0) == 0;
  EXPECT_EQ(aside, 1);
  p.SetInt("fresh", 1);
  ASSERT_TRUE(p.Flush().ok());
}

TEST(Prefs, StoresTheDocumentedTable) {
  TempDir dir;
  std::string path = dir.path() + "/prefs.db";
  {
    Prefs p;
    ASSERT_TRUE(p.Open(path).ok());
    p.SetInt("i", 5);
    p.SetFloat("f", 2.5f);
    p.SetString("s", "t");
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // Column text is SQLite's own conversion, so the int 5 reads as "5" and the float as "2.5".
  // Ordering by key makes the rows f, i, s, whatever order they were written in.
  sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs ORDER BY key", -1, &st, nullptr);
  std::vector<std::string> rows;
  while (sqlite3_step(st) == SQLITE_ROW)
    rows.push_back(std::string((const char*)sqlite3_column_text(st, 0)) + "|" + (const char*)sqlite3_column_text(st, 1) +
                   "|" + (const char*)sqlite3_column_text(st, 2));
  // SQLite refuses to close a connection that still has an open statement, so this must come
  // before the close.
  sqlite3_finalize(st);
  // A kind outside the three is refused by the table itself.
  EXPECT_NE(sqlite3_exec(db, "INSERT INTO prefs VALUES('x', 'bool', 1)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(rows, (std::vector<std::string>{"f|float|2.5", "i|int|5", "s|string|t"}));
}

}  // namespace

// ---- damage, locks and odd rows ---------------------------------------------------------------

size_t Occurrences(const std::string& text, const std::string& word) {
  size_t n = 0;
  // Steps one character past each hit, so overlapping matches count: "aa" is found twice in "aaa".
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

std::string ReadAll(const std::string& path) {
  // Binary mode and the raw buffer iterator keep every byte, including whitespace, which the
  // byte-for-byte comparison of a database relies on. A file that can't be opened reads as empty.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int CountAside(const std::string& dir) {
  // Counts main files alone: a write-ahead log moved aside with its database has "-wal" in its
  // name and would otherwise make one incident look like two.
  int aside = 0;
  for (auto& e : std::filesystem::directory_iterator(dir))
    aside += e.path().filename().string().rfind("prefs.db.damaged-", 0) == 0 &&
             e.path().filename().string().find("-wal") == std::string::npos;
  return aside;
}

// A healthy database written by Prefs, checkpointed into the main file, with enough rows to span
// several pages.
std::string WriteHealthy(const TempDir& dir) {
  std::string path = dir.path() + "/prefs.db";
  Prefs p;
  // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so can't be
  // used in a function that returns one.
  EXPECT_TRUE(p.Open(path).ok());
  // The marker the other tests look for: missing after a recovery, still 20 after a lock.
  p.SetInt("NewVersion", 20);
  // 400 values of 40 letters are 16000 bytes before keys and row overhead, which pushes the file
  // past the four 4096-byte blocks the overwriting case needs.
  for (int i = 0; i < 400; ++i) p.SetString("key" + std::to_string(i), std::string(40, 'a' + i % 26));
  p.Close();
  return path;
}

// The damage is a plain function pointer, which the lambdas below convert to because they capture
// nothing.
struct DamageCase {
  const char* name;
  void (*damage)(const std::string& path);
};
class DamagedPrefs : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPrefs, AreMovedAsideAndCountAsRecovered) {
  TempDir dir;
  std::string path = WriteHealthy(dir);
  // Runs after the writer has closed, so no connection is open while the file is changed.
  GetParam().damage(path);
  log::Capture capture;
  Prefs p;
  EXPECT_TRUE(p.Open(path).ok()) << capture.text;
  EXPECT_TRUE(p.recovered());
  EXPECT_FALSE(p.readOnly());
  // Recovery starts from nothing: no row is salvaged from the damaged file.
  EXPECT_FALSE(p.HasKey("NewVersion"));
  EXPECT_EQ(CountAside(dir.path()), 1);
  p.SetInt("fresh", 1);
  EXPECT_TRUE(p.Flush().ok()) << "the new database takes writes";
}
// Each case takes a healthy file and spoils it differently. SQLite itself accepts an empty file as
// a new database, and a foreign database is perfectly valid, yet both must count as damage here.
// The names use letters and underscores because they become part of the test names.
INSTANTIATE_TEST_SUITE_P(
    Prefs, DamagedPrefs,
    ::testing::Values(
        DamageCase{"truncated_to_half",
                   [](const std::string& path) { std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2); }},
        DamageCase{"truncated_to_nothing", [](const std::string& path) { std::filesystem::resize_file(path, 0); }},
        DamageCase{"not_a_database", [](const std::string& path) { std::ofstream(path) << std::string(8192, 'x'); }},
        DamageCase{"another_database",
                   [](const std::string& path) {
                     // Without the removal SQLite would open the healthy file and add a table to
                     // it, leaving the preferences in place.
                     std::filesystem::remove(path);
                     sqlite3* db = nullptr;
                     sqlite3_open(path.c_str(), &db);
                     sqlite3_exec(db, "CREATE TABLE other(x)", nullptr, nullptr, nullptr);
                     sqlite3_close(db);
                   }},
        // Opens and answers queries, but the table's pages are garbage: the integrity check finds it.
        DamageCase{"pages_overwritten",
                   [](const std::string& path) {
                     std::string bytes = ReadAll(path);
                     ASSERT_GT(bytes.size(), 4u * 4096);
                     // Overwrites bytes 8200 to 16383, the third and fourth 4096-byte blocks apart
                     // from the first 8 bytes. The start of the file stays intact, so it still
                     // opens. Byte 8200, for example, becomes 8200 x 37 mod 256 = 40.
                     for (size_t i = 2 * 4096 + 8; i < 4 * 4096; ++i) bytes[i] = static_cast<char>(i * 37);
                     std::ofstream(path, std::ios::binary) << bytes;
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Prefs, ADatabaseHeldByAnotherCopyIsReadButNeitherMovedNorWritten) {
  TempDir dir;
  std::string path = WriteHealthy(dir);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // In exclusive locking mode SQLite keeps the lock after COMMIT, until the connection closes, so
  // the file stays held while Prefs tries to open it.
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT 1 FROM prefs; COMMIT;", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  // Taken once the lock is held, so the later comparison covers exactly what Prefs did.
  std::string before = ReadAll(path);
  {
    log::Capture capture;
    Prefs p;
    EXPECT_FALSE(p.Open(path).ok());
    EXPECT_TRUE(capture.Contains("another copy of Pellavia")) << capture.text;
    EXPECT_TRUE(p.readOnly());
    EXPECT_FALSE(p.recovered());
    EXPECT_EQ(p.GetInt("NewVersion"), 20) << "the stored values are still shown";
    EXPECT_EQ(p.TakeSaveNotice(), "Your progress will not be saved: another copy of Pellavia is running.");
    EXPECT_EQ(p.TakeSaveNotice(), "") << "told once";
    p.SetInt("NewVersion", 1);
    // In read-only mode a flush reports success without writing, so callers need no special case;
    // the unchanged bytes below confirm it.
    EXPECT_TRUE(p.Flush().ok());
  }
  EXPECT_EQ(ReadAll(path), before);
  sqlite3_close(other);
  EXPECT_EQ(CountAside(dir.path()), 0);
  Prefs again;
  ASSERT_TRUE(again.Open(path).ok());
  EXPECT_EQ(again.GetInt("NewVersion"), 20);
}

TEST(Prefs, RowsWithoutKeyOrKnownKindAreSkippedWithAWarning) {
  TempDir dir;
  std::string path = dir.path() + "/prefs.db";
  sqlite3* db = nullptr;
  // Three of the four rows must go: a NULL key, which SQLite allows in a text primary key, an
  // unknown kind "inu" and a NULL kind.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The table refuses these; a bit flip or a table made by hand can still hold them.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value);"
                         "INSERT INTO prefs VALUES('kept','int',3); INSERT INTO prefs VALUES(NULL,'int',1);"
                         "INSERT INTO prefs VALUES('flipped','inu',1); INSERT INTO prefs VALUES('nokind',NULL,1);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  log::Capture capture;
  Prefs p;
  ASSERT_TRUE(p.Open(path).ok());
  EXPECT_EQ(p.GetInt("kept"), 3);
  EXPECT_FALSE(p.HasKey("flipped"));
  EXPECT_TRUE(capture.Contains("skipped 3 preference row")) << capture.text;
  // Bad rows alone do not condemn the file: it stays in use and the good row is kept.
  EXPECT_FALSE(p.recovered());
}

TEST(Prefs, ASecondCopyOnTheSameFolderFindsTheDatabaseHeldAndSavesNothing) {
  TempDir dir;
  std::string path = dir.path() + "/prefs.db";
  Prefs first;
  ASSERT_TRUE(first.Open(path).ok());
  first.SetInt("first", 1);
  // The flush ends the transaction but not the hold on the file, which lasts as long as the first
  // copy has it open.
  ASSERT_TRUE(first.Flush().ok());
  EXPECT_EQ(first.TakeSaveNotice(), "") << "saving works: nothing to tell";
  {
    log::Capture capture;
    Prefs second;
    EXPECT_FALSE(second.Open(path).ok());
    EXPECT_TRUE(second.readOnly());
    EXPECT_EQ(second.saveNotice(), "Your progress will not be saved: another copy of Pellavia is running.");
    second.SetInt("first", 2);
    second.SetInt("second", 1);
    EXPECT_TRUE(second.Flush().ok());
  }
  first.SetInt("after", 3);
  EXPECT_TRUE(first.Flush().ok()) << "the first copy still saves";
  first.Close();
  Prefs again;
  ASSERT_TRUE(again.Open(path).ok());
  // Still 1: the second copy's 2 never reached the file.
  EXPECT_EQ(again.GetInt("first"), 1);
  EXPECT_EQ(again.GetInt("after"), 3);
  EXPECT_FALSE(again.HasKey("second"));
}

// Until the end of the scope, a write past `bytes` into any file of this process fails with EFBIG,
// as writes fail on a full disk (SIGXFSZ, which would end the process, is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Must come before the limit is lowered, or a write in between could raise the signal with its
    // default action and end the process. The previous handler is kept for the destructor.
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = saved_;
    // Changes the soft limit alone; an unprivileged process may raise that again up to the hard
    // limit, so the destructor can undo it.
    low.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &low);
  }
  ~FileSizeLimit() {
    // The reverse order of the constructor: the limit goes back up while the signal is still
    // ignored.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, handler_);
  }
  // A copy would restore the limit and handler a second time, possibly in the middle of another
  // scope.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*handler_)(int) = nullptr;
};

TEST(Prefs, AFlushThatKeepsFailingIsReportedOnceAndNothingIsLost) {
  TempDir dir;
  std::string path = dir.path() + "/prefs.db";
  Prefs p;
  ASSERT_TRUE(p.Open(path).ok());
  log::Capture capture;
  p.SetInt("kept", 7);
  {
    // One byte is too little for any database write, so both attempts inside this scope fail.
    FileSizeLimit full(1);
    p.FlushLogged();
    p.FlushLogged();
  }
  EXPECT_EQ(Occurrences(capture.text, "preferences not saved"), 1u) << capture.text;
  EXPECT_TRUE(p.dirty()) << "kept for the next try";
  EXPECT_EQ(p.TakeSaveNotice(), "Your progress could not be saved: the data folder can't be written (is the disk full?)");
  // The limit is gone, and the value kept from the failed attempts is written without being set
  // again.
  p.FlushLogged();
  EXPECT_FALSE(p.dirty());
  EXPECT_TRUE(capture.Contains("preferences saved again")) << capture.text;
  p.Close();
  Prefs again;
  ASSERT_TRUE(again.Open(path).ok());
  EXPECT_EQ(again.GetInt("kept"), 7);
}
