#pragma once
// A real statistics stand-in for the game's tests: a cpp-httplib server on 127.0.0.1 that records
// every request's raw body and answers the read endpoint with a chosen body and both endpoints with
// a chosen status.
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Settings.h"

namespace gametest {

// Runs frames until `done` holds. An answer from another thread arrives after some wall time, not
// after a number of frames (a busy machine runs thousands of headless frames first), so the bound
// is real time: past the HTTP client's own 15 s limit, where every request has ended anyway.
template <class F>
bool FramesUntilAnswered(engine::Engine& e, F&& done) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    e.RunFrame(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

class StatsTestServer {
 public:
  struct Request {
    std::string path;
    std::string contentType;
    std::string body;  // as sent, still form-encoded
  };

  StatsTestServer() {
    server_.set_tcp_nodelay(true);  // else delayed ACKs add 40 ms to each answer on a reused connection
    for (const char* path : {"/stats/write", "/stats/read"})
      server_.Post(path, [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        requests_.push_back({req.path, req.get_header_value("Content-Type"), req.body});
        bool read = req.path == "/stats/read";
        res.status = read ? readStatus_ : writeStatus_;
        res.set_content(read ? readAnswer_ : "ok", "text/html; charset=utf-8");
      });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~StatsTestServer() {
    server_.stop();
    thread_.join();
  }
  StatsTestServer(const StatsTestServer&) = delete;
  StatsTestServer& operator=(const StatsTestServer&) = delete;

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Points the running game's statistics settings at this server.
  void Use(engine::Engine& e) const {
    e.settings().Set("stats.writeUrl", Url("/stats/write"));
    e.settings().Set("stats.readUrl", Url("/stats/read"));
  }

  void SetReadAnswer(std::string body, int status = 200) {
    std::lock_guard lock(mutex_);
    readAnswer_ = std::move(body);
    readStatus_ = status;
  }
  void SetWriteStatus(int status) {
    std::lock_guard lock(mutex_);
    writeStatus_ = status;
  }
  std::vector<Request> Requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<Request> out;
    for (const Request& r : requests_)
      if (r.path == path) out.push_back(r);
    return out;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::string readAnswer_;
  int readStatus_ = 200;
  int writeStatus_ = 200;
};

}  // namespace gametest
