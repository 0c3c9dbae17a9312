#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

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
    p.DeleteKey("gone");
  }  // closing flushes
  Prefs q;
  ASSERT_TRUE(q.Open(path).ok());
  EXPECT_EQ(q.GetInt("a"), 1);
  EXPECT_EQ(q.GetFloat("b"), 1.5f);
  EXPECT_EQ(q.GetString("c"), "ünï");
  EXPECT_FALSE(q.HasKey("gone"));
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
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    EngineOptions o;
    o.contentDir = probe.content.path();
    o.dataDir = data.path();
    probe.engine.reset();
    Engine e(o);
    e.prefs().SetInt("frame1", 1);
    e.RunFrame(1.0 / 60);  // end of frame: written
    e.prefs().SetInt("frame2", 2);
    _exit(0);  // dies before the frame ends: no destructors, no exit flush
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  Prefs p;
  ASSERT_TRUE(p.Open(data.path() + "/prefs.db").ok());
  EXPECT_EQ(p.GetInt("frame1"), 1);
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
  p.SetInt("n", 1);
  EXPECT_FALSE(p.dirty()) << "writing the same value changes nothing";
}

TEST(Prefs, UnreadableDatabaseIsMovedAsideAndDefaultsApply) {
  TempDir dir;
  std::string path = dir.Write("prefs.db", std::string(4096, 'x'));
  log::Capture capture;
  Prefs p;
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
  sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs ORDER BY key", -1, &st, nullptr);
  std::vector<std::string> rows;
  while (sqlite3_step(st) == SQLITE_ROW)
    rows.push_back(std::string((const char*)sqlite3_column_text(st, 0)) + "|" + (const char*)sqlite3_column_text(st, 1) +
                   "|" + (const char*)sqlite3_column_text(st, 2));
  sqlite3_finalize(st);
  // A kind outside the three is refused by the table itself.
  EXPECT_NE(sqlite3_exec(db, "INSERT INTO prefs VALUES('x', 'bool', 1)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(rows, (std::vector<std::string>{"f|float|2.5", "i|int|5", "s|string|t"}));
}

}  // namespace
