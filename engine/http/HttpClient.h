#pragma once
// Non-blocking HTTP: form posts, text downloads and picture downloads, advanced by Poll() once per
// frame on the main thread. Failures are statuses on the request, never exceptions.
//
//   HttpClient http;
//   auto request = http.PostForm(url, {{"playerIdPOST", id}, {"allFriendsPOST[]", a}, {"allFriendsPOST[]", b}});
//   ... every frame: http.Poll();
//   if (request->IsDone() && request->Succeeded()) Use(request->Body());
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct SDL_Surface;

namespace engine {

class HttpClientImpl;

enum class HttpStatus {
  Pending,       // still in flight
  Ok,            // a 2xx answer (and, for pictures, a body that decoded)
  Refused,       // nobody listens at the address
  Timeout,       // the request's time limit ran out
  HttpError,     // the server answered with a status outside 2xx; the body is kept
  TooLarge,      // the body grew past the client's limit
  DecodeFailed,  // a picture download whose body is not a picture
  Cancelled,     // the client was destroyed before the answer arrived
  Other,         // anything else (name lookup, TLS, a scheme other than http/https, ...)
};

// A short lower-case name for logs ("ok", "timeout", ...).
const char* HttpStatusName(HttpStatus status);

// Form fields in the order they are sent; a name may appear several times.
using HttpForm = std::vector<std::pair<std::string, std::string>>;

// One request and, once IsDone(), its outcome. Shared between the client and whoever started it;
// dropping every handle of an unfinished request does not cancel it.
class HttpRequest {
 public:
  struct SurfaceFree {
    void operator()(SDL_Surface* surface) const noexcept;
  };
  using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  const std::string& Url() const { return url_; }
  bool IsDone() const { return status_ != HttpStatus::Pending; }
  bool Succeeded() const { return status_ == HttpStatus::Ok; }
  HttpStatus Status() const { return status_; }
  // Why it failed, in words (curl's own message for transport errors); empty on success.
  const std::string& ErrorMessage() const { return errorMessage_; }
  // The last HTTP status code received, 0 when no answer arrived.
  long ResponseCode() const { return responseCode_; }
  // The bytes received, also when the request failed part way or with an HTTP error.
  const std::string& Body() const { return body_; }
  // Picture downloads only: the decoded picture in the format it was stored in, or null.
  SDL_Surface* Picture() const { return picture_.get(); }
  Surface TakePicture() { return std::move(picture_); }

 private:
  friend class HttpClientImpl;
  explicit HttpRequest(std::string url) : url_(std::move(url)) {}

  std::string url_;
  HttpStatus status_ = HttpStatus::Pending;
  std::string errorMessage_;
  long responseCode_ = 0;
  std::string body_;
  Surface picture_;
};

using HttpRequestPtr = std::shared_ptr<HttpRequest>;
// Called once from Poll() when the request completes, on the main thread. Not called for requests
// cancelled by the client's destruction.
using HttpDoneCallback = std::function<void(HttpRequest&)>;

struct HttpRequestOptions {
  // Time limit of the whole transfer; zero takes the client's default.
  std::chrono::milliseconds timeout{0};
  HttpDoneCallback onDone{};
};

// Owns every transfer in flight. Only http and https are used, also for redirects. Destroying the
// client cancels what is still in flight.
class HttpClient {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{15000};
  static constexpr std::size_t kDefaultMaxBodyBytes = 8u << 20;
  // Avatars and level art are drawn far smaller; 2048 x 2048 RGBA is 16 MiB decoded.
  static constexpr int kMaxPictureSide = 2048;

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Applies to requests started afterwards. A zero timeout is ignored.
  void SetDefaultTimeout(std::chrono::milliseconds timeout);
  std::chrono::milliseconds DefaultTimeout() const;
  void SetMaxBodyBytes(std::size_t bytes);
  std::size_t MaxBodyBytes() const;

  // POST of the fields as application/x-www-form-urlencoded UTF-8.
  HttpRequestPtr PostForm(const std::string& url, const HttpForm& fields, HttpRequestOptions options = {});
  HttpRequestPtr GetText(const std::string& url, HttpRequestOptions options = {});
  // GET whose body is decoded into a picture: PNG or JPEG only, at most kMaxPictureSide pixels
  // each way (checked in the header before decoding), decoded on a worker thread so a large
  // picture never holds up a frame.
  HttpRequestPtr GetPicture(const std::string& url, HttpRequestOptions options = {});

  // Advances every transfer without waiting and completes the finished ones, running their
  // callbacks. Callbacks may start new requests; they must not destroy the client.
  void Poll();
  // Requests started and not yet completed by Poll().
  std::size_t ActiveCount() const;

 private:
  std::unique_ptr<HttpClientImpl> impl_;
};

}  // namespace engine
