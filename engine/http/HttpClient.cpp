/*
 * Runs HTTP transfers on libcurl's multi interface without blocking the caller, and turns picture
 * downloads into SDL surfaces. Start puts a new Transfer into active_, or into failedAtStart_ when
 * setup fails. Poll drives curl, parks downloaded pictures in decoding_ while a worker thread
 * decodes them, and then runs the callbacks of finished transfers. Callers follow along through
 * the shared HttpRequest, which stays Pending until Finish sets its outcome. The lists have no
 * locks, so Start, Poll and destruction belong on one thread; only DecodeOffThread runs elsewhere.
 */
#include "engine/http/HttpClient.h"

#include <SDL.h>
#include <SDL_image.h>
#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <future>
#include <optional>

#include "engine/http/PictureHeader.h"

namespace engine {

namespace {

enum class BodyUse { Text, Picture };

// Browser-style form encoding; curl_easy_escape leaves only unreserved characters as they are.
std::optional<std::string> EncodeForm(CURL* easy, const HttpForm& fields) {
  // Joins the pairs as name=value with '&' between them: {"a", "x y"}, {"b", ""} becomes
  // a=x%20y&b=. A text that cannot be escaped gives nullopt, so a partial form is not sent.
  std::string body;
  auto append = [&](const std::string& text) {
    // A length of 0 would make curl_easy_escape measure the text itself; an empty text simply adds
    // nothing.
    if (text.empty()) return true;
    if (text.size() > INT_MAX) return false;
    char* escaped = curl_easy_escape(easy, text.data(), static_cast<int>(text.size()));
    if (escaped == nullptr) return false;
    body += escaped;
    curl_free(escaped);
    return true;
  };
  bool first = true;
  for (const auto& [name, value] : fields) {
    if (!first) body += '&';
    first = false;
    if (!append(name)) return std::nullopt;
    body += '=';
    if (!append(value)) return std::nullopt;
  }
  return body;
}

// Redirects are followed by curl, so a 3xx code that still arrives here counts as a failure, as
// does 0 (no answer).
bool IsSuccessCode(long code) { return code >= 200 && code < 300; }

// Carries a decode result from the worker to Poll. The surface is a raw owning pointer: whoever
// takes it out of the future must free it or hand it to a Surface.
struct Decoded {
  SDL_Surface* surface = nullptr;
  std::string error;
};

// Runs on a worker thread: the decoder of the format the header named, never a guess from the
// bytes (SDL2_image would also try SVG, whose size the header check cannot see).
Decoded DecodeOffThread(const std::string* body, PictureFormat format) {
  Decoded out;
  // The cast fits because StartDecoding turns away bodies above INT_MAX. The stream reads the body
  // in place, so the string must stay unchanged until the decoder is done.
  SDL_RWops* source = SDL_RWFromConstMem(body->data(), static_cast<int>(body->size()));
  if (source == nullptr) return {nullptr, SDL_GetError()};
  out.surface = format == PictureFormat::Png ? IMG_LoadPNG_RW(source) : IMG_LoadJPG_RW(source);
  // SDL keeps its error text per thread, so it is copied here on the worker; Poll could not read
  // it from the main thread.
  if (out.surface == nullptr) out.error = IMG_GetError();
  // The format-specific loaders leave the stream open, whether or not they succeed.
  SDL_RWclose(source);
  return out;
}

}  // namespace

const char* HttpStatusName(HttpStatus status) {
  switch (status) {
    case HttpStatus::Pending: return "pending";
    case HttpStatus::Ok: return "ok";
    case HttpStatus::Refused: return "refused";
    case HttpStatus::Timeout: return "timeout";
    case HttpStatus::HttpError: return "http error";
    case HttpStatus::TooLarge: return "too large";
    case HttpStatus::DecodeFailed: return "decode failed";
    case HttpStatus::Cancelled: return "cancelled";
    case HttpStatus::Other: return "other";
  }
  // Reached only by a value outside the enumerators; the switch has no default, which lets
  // compilers warn when a new status lacks a name.
  return "other";
}

// Defined here because the header only forward-declares SDL_Surface.
void HttpRequest::SurfaceFree::operator()(SDL_Surface* surface) const noexcept { SDL_FreeSurface(surface); }

// One transfer in flight. Heap-allocated so curl can keep pointers to it and to its error buffer.
struct Transfer {
  HttpRequestPtr request;
  BodyUse use = BodyUse::Text;
  HttpDoneCallback onDone;
  CURL* easy = nullptr;
  std::string body;
  // Copied from the client at Start, so a later SetMaxBodyBytes leaves running transfers alone.
  std::size_t maxBody = 0;
  bool tooLarge = false;
  std::string startProblem;  // why the transfer never started
  // Declared after request, so it is destroyed first: a future from std::async waits for its
  // worker, which may still be reading the request's body.
  std::future<Decoded> decoding;  // a picture being decoded; the request stays pending meanwhile
  char error[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    // The handle must have left the multi handle before this runs; Poll and ~HttpClientImpl both
    // remove it first.
    if (easy != nullptr) curl_easy_cleanup(easy);
  }
};

class HttpClientImpl {
 public:
  HttpClientImpl() : globalInit_(curl_global_init(CURL_GLOBAL_DEFAULT)), multi_(curl_multi_init()) {}

  // Marks everything unfinished as Cancelled without running callbacks. The order matters to curl:
  // easy handles leave the multi, are cleaned up as the lists are cleared, and only then do the
  // multi handle and the global state go.
  ~HttpClientImpl() {
    for (auto& transfer : active_) {
      if (multi_ != nullptr) curl_multi_remove_handle(multi_, transfer->easy);
      Finish(*transfer->request, HttpStatus::Cancelled, "request cancelled: the HTTP client was shut down");
    }
    for (auto& transfer : failedAtStart_) Finish(*transfer->request, HttpStatus::Cancelled, "request cancelled");
    for (auto& transfer : decoding_) {
      // get() waits for the worker, so shutdown can take as long as the decodes still running. The
      // surface is freed here because a cancelled request does not receive it.
      if (SDL_Surface* s = transfer->decoding.get().surface) SDL_FreeSurface(s);
      Finish(*transfer->request, HttpStatus::Cancelled, "request cancelled: the HTTP client was shut down");
    }
    decoding_.clear();
    active_.clear();
    failedAtStart_.clear();
    if (multi_ != nullptr) curl_multi_cleanup(multi_);
    if (globalInit_ == CURLE_OK) curl_global_cleanup();
  }

  // Shared by all three request kinds. It always returns a request, even when setup fails; form is
  // null for a GET and is read only during this call.
  HttpRequestPtr Start(const std::string& url, BodyUse use, const HttpForm* form, HttpRequestOptions options) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = HttpRequestPtr(new HttpRequest(url));
    transfer->use = use;
    transfer->onDone = std::move(options.onDone);
    transfer->maxBody = maxBodyBytes_;
    // Taken before the transfer moves into a list, since transfer is empty by the return.
    HttpRequestPtr request = transfer->request;

    // A negative limit also falls back to the default.
    auto timeout = options.timeout.count() > 0 ? options.timeout : defaultTimeout_;
    std::string problem = Configure(*transfer, url, form, timeout);
    if (problem.empty() && curl_multi_add_handle(multi_, transfer->easy) != CURLM_OK) {
      problem = "could not start the transfer";
    }
    if (problem.empty()) {
      active_.push_back(std::move(transfer));
    } else {
      // Completed by the next Poll, so callbacks always run from Poll.
      transfer->startProblem = std::move(problem);
      failedAtStart_.push_back(std::move(transfer));
    }
    return request;
  }

  void Poll() {
    // Keeps finished transfers, and with them their requests and callbacks, alive until the loop
    // at the end, after they have left the lists.
    std::vector<std::unique_ptr<Transfer>> done;
    for (auto& transfer : failedAtStart_) {
      Finish(*transfer->request, HttpStatus::Other, transfer->startProblem);
      done.push_back(std::move(transfer));
    }
    failedAtStart_.clear();

    for (auto it = decoding_.begin(); it != decoding_.end();) {
      // A zero wait only asks whether the worker has finished, so a slow decode is looked at again
      // on the next Poll.
      if ((*it)->decoding.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        ++it;
        continue;
      }
      Decoded decoded = (*it)->decoding.get();
      HttpRequest& request = *(*it)->request;
      if (decoded.surface == nullptr) {
        Finish(request, HttpStatus::DecodeFailed, "the picture does not decode: " + decoded.error);
      } else {
        // The request takes ownership of the surface before Finish makes it look done.
        request.picture_.reset(decoded.surface);
        Finish(request, HttpStatus::Ok, {});
      }
      done.push_back(std::move(*it));
      it = decoding_.erase(it);
    }

    // active_ gains entries only after Configure has found multi_ non-null, so this check also
    // guards the curl calls.
    if (!active_.empty()) {
      int running = 0;
      curl_multi_perform(multi_, &running);
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(active_.begin(), active_.end(),
                               [&](const auto& t) { return t->easy == message->easy_handle; });
        if (it == active_.end()) continue;
        std::unique_ptr<Transfer> transfer = std::move(*it);
        active_.erase(it);
        CURLcode result = message->data.result;  // read before the handle leaves the multi
        curl_multi_remove_handle(multi_, transfer->easy);
        Complete(*transfer, result);
        // The future is valid only if StartDecoding launched a worker. Otherwise Complete has
        // already set a final status and the callback may run.
        if (transfer->decoding.valid()) decoding_.push_back(std::move(transfer));
        else done.push_back(std::move(transfer));
      }
    }

    // Callbacks run last: they may start new requests, which touches active_.
    for (auto& transfer : done) {
      if (transfer->onDone) transfer->onDone(*transfer->request);
    }
  }

  // A transfer sits in one list at a time, so the sum counts none twice. Inside a callback, the
  // requests finished by that Poll are no longer included.
  std::size_t ActiveCount() const { return active_.size() + failedAtStart_.size() + decoding_.size(); }

  std::chrono::milliseconds defaultTimeout_ = HttpClient::kDefaultTimeout;
  std::size_t maxBodyBytes_ = HttpClient::kDefaultMaxBodyBytes;

 private:
  // Static because curl calls it through a plain function pointer; user is the Transfer set as
  // CURLOPT_WRITEDATA.
  static std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    // The body never exceeds maxBody, so the subtraction cannot wrap. With maxBody 10 and 7 bytes
    // held, a chunk of 4 is refused because 4 > 3, while a chunk of 3 fills the limit exactly.
    if (bytes > transfer.maxBody - transfer.body.size()) {
      transfer.tooLarge = true;
      return 0;  // curl aborts the transfer
    }
    transfer.body.append(data, bytes);
    return bytes;
  }

  // Returns what went wrong, or an empty text when the handle is ready.
  std::string Configure(Transfer& transfer, const std::string& url, const HttpForm* form,
                        std::chrono::milliseconds timeout) {
    if (multi_ == nullptr) return "HTTP is not available";
    // The Transfer owns the handle from here on, so the early returns below need no cleanup.
    transfer.easy = curl_easy_init();
    if (transfer.easy == nullptr) return "could not create a transfer";
    CURL* easy = transfer.easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // curl keeps this pointer and the one for CURLOPT_WRITEDATA, whereas it copies the URL string.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error);
    // Keeps curl from using signals for timeouts, which do not mix with a program that has several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    // A sixth redirect makes curl fail, which Complete reports as Other.
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    // Stops a response early when its announced length is too large; OnData enforces the limit
    // when no length is announced.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maxBody));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpClientImpl::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    if (form != nullptr) {
      std::optional<std::string> body = EncodeForm(easy, *form);
      if (!body) return "could not encode the form";
      // The size first, so the copy takes exactly these bytes.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
      // curl makes its own copy, so the local body may go out of scope. This option also turns the
      // request into a POST, even for an empty form.
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body->c_str());
    }
    return {};
  }

  // Translates curl's result into a status, except for a picture that passes its header check,
  // which stays Pending. The easy handle must still exist, as the response code is read from it.
  static void Complete(Transfer& transfer, CURLcode result) {
    HttpRequest& request = *transfer.request;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &request.responseCode_);
    // Moved before the outcome is known: failed requests keep what arrived, and the decoder reads
    // the bytes from the request.
    request.body_ = std::move(transfer.body);
    std::string curlMessage = transfer.error[0] != '\0' ? transfer.error : curl_easy_strerror(result);

    // Tested first because an abort from OnData reaches here as a general write error, which would
    // otherwise end up as Other.
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
      Finish(request, HttpStatus::TooLarge,
             "response body larger than " + std::to_string(transfer.maxBody) + " bytes");
    } else if (result == CURLE_COULDNT_CONNECT) {
      Finish(request, HttpStatus::Refused, curlMessage);
    } else if (result == CURLE_OPERATION_TIMEDOUT) {
      Finish(request, HttpStatus::Timeout, curlMessage);
    } else if (result != CURLE_OK) {
      Finish(request, HttpStatus::Other, curlMessage);
    } else if (!IsSuccessCode(request.responseCode_)) {
      Finish(request, HttpStatus::HttpError, "HTTP " + std::to_string(request.responseCode_));
    } else if (transfer.use == BodyUse::Picture) {
      StartDecoding(transfer);
    } else {
      Finish(request, HttpStatus::Ok, {});
    }
  }

  // Checks the header; a picture that passes is decoded on a worker thread (the request stays
  // pending until Poll sees the result).
  static void StartDecoding(Transfer& transfer) {
    HttpRequest& request = *transfer.request;
    auto header = ReadPictureHeader(request.body_);
    if (!header) {
      Finish(request, HttpStatus::DecodeFailed, "the picture does not decode: only PNG and JPEG pictures are accepted");
      return;
    }
    constexpr int kMax = HttpClient::kMaxPictureSide;
    // The limit itself is allowed: 2048 x 2048 passes, 2049 x 1 does not.
    if (header->width > kMax || header->height > kMax || request.body_.size() > INT_MAX) {
      Finish(request, HttpStatus::DecodeFailed,
             "the picture is " + std::to_string(header->width) + " x " + std::to_string(header->height) +
                 " pixels, larger than " + std::to_string(kMax) + " x " + std::to_string(kMax));
      return;
    }
    // The worker gets a pointer into the request, which the Transfer keeps alive. Nothing may
    // modify body_ until the future has been read.
    transfer.decoding = std::async(std::launch::async, DecodeOffThread, &request.body_, header->format);
  }

  // The one place where a request stops being Pending. It does not run the callback; Poll does
  // that separately.
  static void Finish(HttpRequest& request, HttpStatus status, std::string message) {
    request.status_ = status;
    request.errorMessage_ = std::move(message);
  }

  // Declared before multi_ so that curl's global setup runs before curl_multi_init.
  CURLcode globalInit_;
  CURLM* multi_;
  std::vector<std::unique_ptr<Transfer>> active_;
  std::vector<std::unique_ptr<Transfer>> failedAtStart_;
  std::vector<std::unique_ptr<Transfer>> decoding_;
};

HttpClient::HttpClient() : impl_(std::make_unique<HttpClientImpl>()) {}
// Defaulted here, where HttpClientImpl is complete, because unique_ptr needs the full type to
// delete it.
HttpClient::~HttpClient() = default;

void HttpClient::SetDefaultTimeout(std::chrono::milliseconds timeout) {
  if (timeout.count() > 0) impl_->defaultTimeout_ = timeout;
}
std::chrono::milliseconds HttpClient::DefaultTimeout() const { return impl_->defaultTimeout_; }
// With 0, the first non-empty chunk of a body ends the transfer as TooLarge.
void HttpClient::SetMaxBodyBytes(std::size_t bytes) { impl_->maxBodyBytes_ = bytes; }
std::size_t HttpClient::MaxBodyBytes() const { return impl_->maxBodyBytes_; }

HttpRequestPtr HttpClient::PostForm(const std::string& url, const HttpForm& fields, HttpRequestOptions options) {
  return impl_->Start(url, BodyUse::Text, &fields, std::move(options));
}
HttpRequestPtr HttpClient::GetText(const std::string& url, HttpRequestOptions options) {
  return impl_->Start(url, BodyUse::Text, nullptr, std::move(options));
}
HttpRequestPtr HttpClient::GetPicture(const std::string& url, HttpRequestOptions options) {
  return impl_->Start(url, BodyUse::Picture, nullptr, std::move(options));
}

void HttpClient::Poll() { impl_->Poll(); }
std::size_t HttpClient::ActiveCount() const { return impl_->ActiveCount(); }

}  // namespace engine
