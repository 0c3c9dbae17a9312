// pellavia-stats: the statistics server. See server/README.md.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>

#include "server/Log.h"
#include "server/ServerOptions.h"
#include "server/StatsHttp.h"
#include "server/Store.h"

namespace {

// How often the signal waiter looks whether the server ended on its own.
constexpr long kSignalPollNanoseconds = 200'000'000;

int Fail(const std::string& message) {
  std::fprintf(stderr, "pellavia-stats: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = stats::ParseServerOptions(argc, argv, error);
  if (!options) return Fail(error + "\n(see pellavia-stats --help)");
  if (options->help) {
    std::fputs(stats::ServerHelpText().c_str(), stdout);
    return 0;
  }
  auto salts = stats::LoadSalts(options->saltsFile, error);
  if (!salts) return Fail(error);
  std::string databaseUrl = options->databaseUrl.empty() ? stats::DefaultDatabaseUrl(error) : options->databaseUrl;
  if (databaseUrl.empty()) return Fail(error);
  if (stats::DatabaseUrlHasPassword(databaseUrl)) {
    return Fail("--db must not carry a password (it would show in the process list): put it in PGPASSFILE "
                "(~/.pgpass) or PGPASSWORD");
  }

  // Signals are taken by one waiting thread; every other thread, the library's included, has them
  // blocked from here on.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a client that hangs up mid-answer must not end the server

  stats::Log log;
  std::unique_ptr<stats::Store> store;
  try {
    store = stats::OpenStore(databaseUrl, options->databasePool > 0 ? options->databasePool : options->threads);
  } catch (const stats::StoreError& failure) {
    log.Error("cannot open the database", {{"db", stats::RedactedDatabaseUrl(databaseUrl)}, {"message", failure.what()}});
    return 1;
  }
  stats::StatsService service(*store, *salts);
  stats::StatsHttp http(service, log);
  stats::HttpOptions httpOptions{options->host, options->port, options->tlsCert, options->tlsKey, options->threads};
  if (!http.Bind(httpOptions, error)) {
    log.Error("cannot start", {{"message", error}});
    return 1;
  }

  std::atomic<bool> running = true;
  std::thread signalWaiter([&] {
    timespec poll{0, kSignalPollNanoseconds};
    while (running) {
      int signal = sigtimedwait(&stopSignals, nullptr, &poll);
      if (signal == SIGTERM || signal == SIGINT) {
        log.Info("stopping", {{"signal", signal == SIGTERM ? std::string("SIGTERM") : std::string("SIGINT")}});
        http.Stop();
        return;
      }
    }
  });
  log.Info("listening", {{"host", options->host},
                         {"port", std::int64_t{http.Port()}},
                         {"tls", std::string(options->tlsCert.empty() ? "off" : "on")},
                         {"db", stats::RedactedDatabaseUrl(databaseUrl)}});
  http.Run();
  running = false;
  signalWaiter.join();
  store.reset();
  log.Info("stopped");
  return 0;
}
