#include "tests/server/StatsServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace stats::testing {

namespace {

// Generous: a server under ASan on a loaded two-core machine takes well under a second to listen.
constexpr auto kStartDeadline = std::chrono::seconds(60);
constexpr auto kPollInterval = std::chrono::milliseconds(10);

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

pid_t Spawn(const std::vector<std::string>& arguments, const std::string& outputPath) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  int fd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(fd, STDOUT_FILENO);
  dup2(fd, STDERR_FILENO);
  std::vector<char*> argv;
  std::string binary = PELLAVIA_STATS_BINARY;
  argv.push_back(binary.data());
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(binary.c_str(), argv.data());
  _exit(127);
}

int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

std::string TempPath() {
  char path[] = "/tmp/pellavia-stats-log.XXXXXX";
  int fd = mkstemp(path);
  close(fd);
  return path;
}

}  // namespace

StatsServerProcess::StatsServerProcess(std::vector<std::string> arguments) : logPath_(TempPath()) {
  pid_ = Spawn(arguments, logPath_);
  static const std::regex kListening(R"("event":"listening".*"port":([0-9]+))");
  auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
  while (std::chrono::steady_clock::now() < deadline) {
    std::smatch match;
    std::string log = ReadFile(logPath_);
    if (std::regex_search(log, match, kListening)) {
      port_ = std::stoi(match[1]);
      return;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

StatsServerProcess::~StatsServerProcess() {
  Stop();
  unlink(logPath_.c_str());
}

std::string StatsServerProcess::Log() const { return ReadFile(logPath_); }

int StatsServerProcess::Stop() {
  if (pid_ < 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return ExitStatus(status);
}

int RunStatsServer(const std::vector<std::string>& arguments, std::string& output) {
  std::string path = TempPath();
  pid_t pid = Spawn(arguments, path);
  int status = 0;
  waitpid(pid, &status, 0);
  output = ReadFile(path);
  unlink(path.c_str());
  return ExitStatus(status);
}

}  // namespace stats::testing
