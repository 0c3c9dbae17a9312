#pragma once
// A real pellavia-stats process for tests: started with the given arguments, its log captured in a
// file, its port read from its "listening" line, stopped with SIGTERM.
#include <sys/types.h>

#include <string>
#include <vector>

namespace stats::testing {

class StatsServerProcess {
 public:
  // Starts the server and waits until it listens; on failure Port() is 0 and Log() says why.
  explicit StatsServerProcess(std::vector<std::string> arguments);
  ~StatsServerProcess();
  StatsServerProcess(const StatsServerProcess&) = delete;
  StatsServerProcess& operator=(const StatsServerProcess&) = delete;

  int Port() const { return port_; }
  std::string Log() const;
  // Sends SIGTERM and returns the exit status (-1 when it did not exit normally).
  int Stop();

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string logPath_;
};

// Runs pellavia-stats to its end with the given arguments; returns the exit status, output in output.
int RunStatsServer(const std::vector<std::string>& arguments, std::string& output);

}  // namespace stats::testing
