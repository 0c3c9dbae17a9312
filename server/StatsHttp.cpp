#include "server/StatsHttp.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace stats {

namespace {

constexpr std::string_view kFormType = "application/x-www-form-urlencoded";
constexpr const char* kWritePath = "/stats/write";
constexpr const char* kReadPath = "/stats/read";

// A client that stalls mid-request or idles on a keep-alive connection gives its thread back
// after this long; the game's requests take milliseconds.
constexpr time_t kSocketTimeoutSeconds = 5;
// Requests one keep-alive connection may carry before it is closed (the library's default of 5
// would make every sixth request pay for a new connection).
constexpr std::size_t kKeepAliveRequests = 10000;

bool IsFormRequest(const httplib::Request& request) {
  std::string type = request.get_header_value("Content-Type");
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string_view view = type;
  return view.starts_with(kFormType) && (view.size() == kFormType.size() || view[kFormType.size()] == ';');
}

// The reason of a refusal as written in its body ("error: REASON (FIELD)"), for the log.
std::string ReasonFromBody(const std::string& body) {
  constexpr std::string_view kPrefix = "error: ";
  std::string_view text = body;
  if (!text.starts_with(kPrefix)) return {};
  text.remove_prefix(kPrefix.size());
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return std::string(text.substr(0, 200));
}

// The library listens with a backlog of 5, compiled in: a burst of new connections past that
// overflows the kernel's accept queue (dropped handshakes, retransmissions, failed first requests
// seen under 16 connecting clients). Listening again on the bound socket widens the queue.
void WidenListenBacklog(int port) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    int fd = -1;
    try {
      fd = std::stoi(entry.path().filename().string());
    } catch (const std::exception&) {
      continue;
    }
    int accepting = 0;
    socklen_t length = sizeof accepting;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &length) != 0 || !accepting) continue;
    sockaddr_storage address{};
    socklen_t addressLength = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0) continue;
    int boundPort = address.ss_family == AF_INET    ? ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port)
                    : address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                                                    : -1;
    if (boundPort == port) listen(fd, SOMAXCONN);
  }
}

}  // namespace

StatsHttp::StatsHttp(StatsService& service, Log& log) : service_(service), log_(log) {}

StatsHttp::~StatsHttp() = default;

bool StatsHttp::Bind(const HttpOptions& options, std::string& error) {
  if (!options.tlsCert.empty()) {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    auto secure = std::make_unique<httplib::SSLServer>(options.tlsCert.c_str(), options.tlsKey.c_str());
    if (!secure->is_valid()) {
      error = "cannot load the TLS certificate " + options.tlsCert + " or its key " + options.tlsKey;
      return false;
    }
    server_ = std::move(secure);
#else
    error = "this build has no TLS support: put a reverse proxy in front (see server/README.md)";
    return false;
#endif
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  int threads = options.threads;
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  server_->set_payload_max_length(service_.GetLimits().maxBodyBytes);
  server_->set_read_timeout(kSocketTimeoutSeconds, 0);
  server_->set_write_timeout(kSocketTimeoutSeconds, 0);
  server_->set_keep_alive_timeout(kSocketTimeoutSeconds);
  server_->set_keep_alive_max_count(kKeepAliveRequests);
  server_->set_tcp_nodelay(true);  // else delayed ACKs add 40 ms to each answer on a kept-alive connection
  Route();
  if (options.port == 0) {
    port_ = server_->bind_to_any_port(options.host);
    if (port_ <= 0) {
      error = "cannot listen on " + options.host;
      return false;
    }
  } else {
    if (!server_->bind_to_port(options.host, options.port)) {
      error = "cannot listen on " + options.host + ":" + std::to_string(options.port);
      return false;
    }
    port_ = options.port;
  }
  WidenListenBacklog(port_);
  return true;
}

void StatsHttp::Route() {
  // The body is read here rather than by the library: it refuses form bodies over 8 KiB on its
  // own, less than a read for 300 friends.
  auto serve = [this](Reply (StatsService::*endpoint)(std::string_view)) {
    return [this, endpoint](const httplib::Request& request, httplib::Response& response,
                            const httplib::ContentReader& readContent) {
      response.set_header("X-Content-Type-Options", "nosniff");
      // Read first, also for a refusal: a body left unread would be taken for the next request on
      // a kept-alive connection.
      std::string body;
      bool complete = readContent([&body](const char* data, std::size_t length) {
        body.append(data, length);
        return true;
      });
      if (!complete) {
        if (response.status < 400) response.status = 400;  // the library sets 413 for a body past the limit
        return;
      }
      if (!IsFormRequest(request)) {
        response.status = 415;
        response.set_content("error: the body must be " + std::string(kFormType) + "\n", "text/plain; charset=utf-8");
        return;
      }
      try {
        Reply reply = (service_.*endpoint)(body);
        response.status = reply.status;
        response.set_content(reply.body, "text/plain; charset=utf-8");
      } catch (const StoreError& failure) {
        log_.Error("storage failed", {{"path", request.path}, {"message", failure.what()}});
        response.status = 503;
        response.set_content("error: storage unavailable, try again later\n", "text/plain; charset=utf-8");
      }
    };
  };
  server_->Post(kWritePath, serve(&StatsService::Write));
  server_->Post(kReadPath, serve(&StatsService::Read));
  auto onlyPost = [](const httplib::Request&, httplib::Response& response) {
    response.status = 405;
    response.set_header("Allow", "POST");
    response.set_content("error: only POST is served here\n", "text/plain; charset=utf-8");
  };
  for (const char* path : {kWritePath, kReadPath}) {
    server_->Get(path, onlyPost);
    server_->Put(path, onlyPost);
    server_->Delete(path, onlyPost);
    server_->Patch(path, onlyPost);
  }
  // Refusals made by the library itself (unknown path, body too large, broken request line) get a
  // body in the same form as ours.
  server_->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
    if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    std::string reason = response.status == 413 ? "the body is too large"
                         : response.status == 404 ? "no such endpoint"
                                                  : "the request is not understood (HTTP " + std::to_string(response.status) + ")";
    response.set_content("error: " + reason + "\n", "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  }));
  server_->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
    if (response.status < 400 || response.status >= 500) return;
    log_.Warn("refused", {{"status", std::int64_t{response.status}},
                          {"method", request.method.substr(0, 16)},
                          {"path", request.path.substr(0, 100)},
                          {"peer", request.remote_addr},
                          {"reason", ReasonFromBody(response.body)}});
  });
}

void StatsHttp::Run() { server_->listen_after_bind(); }

void StatsHttp::Stop() {
  if (server_) server_->stop();
}

}  // namespace stats
