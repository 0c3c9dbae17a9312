#pragma once
// The HTTP face of the statistics server: the two POST endpoints over cpp-httplib (HTTPS when given
// a certificate), the request limits, and a structured log line for every refused request.
#include <memory>
#include <string>

#include "server/Log.h"
#include "server/StatsService.h"

namespace httplib {
class Server;
}

namespace stats {

struct HttpOptions {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string tlsCert;
  std::string tlsKey;
  int threads = 32;
};

class StatsHttp {
 public:
  StatsHttp(StatsService& service, Log& log);
  ~StatsHttp();

  // Binds the address; false with the reason in error.
  bool Bind(const HttpOptions& options, std::string& error);
  int Port() const { return port_; }
  // Serves until Stop() is called (from any thread); in-flight requests are finished.
  void Run();
  void Stop();

 private:
  void Route();

  StatsService& service_;
  Log& log_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
};

}  // namespace stats
