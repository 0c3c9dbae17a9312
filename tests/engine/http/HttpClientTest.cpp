/*
 * Runs the HTTP client against a real server on a loopback port, started anew for each fixture
 * test in its own thread. A call such as GetText returns a request handle at once; the test then
 * calls Poll in a loop, as a frame loop would, until the request is done, and reads its status,
 * code, body or picture. Server handlers run on other threads and share the form fields and the
 * release flag with the test under one mutex. Teardown has a fixed order: client, waiting
 * handlers, server, thread.
 */
#include "engine/http/HttpClient.h"
#include "engine/http/PictureHeader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace engine {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kSmallLimit = 1024;

// A 3 x 2 picture with known pixels, stored as PNG by SDL2_image.
std::string MakePng() {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
  auto* pixels = static_cast<Uint32*>(surface->pixels);
  // Pixel 0 is (0, 255, 7) and pixel 5 is (200, 55, 7). All six differ, so swapped rows, columns
  // or channels show up after decoding. Filling them as one run works because a row is 3 * 4 = 12
  // bytes without padding.
  for (int i = 0; i < 6; ++i) pixels[i] = SDL_MapRGBA(surface->format, 40 * i, 255 - 40 * i, 7, 255);
  std::string buffer(64 * 1024, '\0');
  // A memory stream cannot grow its buffer, so 64 KiB are set aside first and the string is cut to
  // the written length afterwards.
  SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  // The last argument 0 leaves the stream open; its position is still needed to learn the size.
  EXPECT_EQ(IMG_SavePNG_RW(surface, out, 0), 0) << IMG_GetError();
  buffer.resize(static_cast<std::size_t>(SDL_RWtell(out)));
  SDL_RWclose(out);
  SDL_FreeSurface(surface);
  return buffer;
}

// A port on 127.0.0.1 where nobody listens: bound by the OS, then closed.
int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still 0, which asks the OS for a free one; getsockname then tells which it chose,
  // in network byte order.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An idle kept-alive connection is dropped after one second and does not hold its server
    // thread longer.
    server_.set_keep_alive_timeout(1);
    server_.set_tcp_nodelay(true);  // else delayed ACKs add 40 ms to each answer on a reused connection
    server_.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      formBody_ = req.body;
      formContentType_ = req.get_header_value("Content-Type");
      // One test posts several forms in turn, so the fields of the previous one have to go first.
      formParams_.clear();
      for (const auto& [name, value] : req.params) formParams_.emplace_back(name, value);
      res.set_content("stored", "text/plain");
    });
    server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("Grüße, world", "text/plain; charset=utf-8");
    });
    server_.Get("/picture.png", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(png_, "image/png");
    });
    // The length 29 is given because the header contains zero bytes: 8 for the signature, 4 for
    // the chunk length, 4 for its type and 13 for its data.
    server_.Get("/huge.png", [](const httplib::Request&, httplib::Response& res) {
      // A valid header claiming 20000 x 20000 pixels: decoding it would take 1.5 GB.
      std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x4e\x20\x08\x06\0\0\0", 29);
      res.set_content(png + std::string(100, '\0'), "image/png");
    });
    server_.Get("/huge.svg", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"(<svg xmlns="http://www.w3.org/2000/svg" width="60000" height="60000"><rect width="1" height="1"/></svg>)",
                      "image/svg+xml");
    });
    server_.Get("/not-a-picture.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>this is no picture</html>", "image/png");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      // Gives up the mutex while waiting and ends after 1500 ms or when TearDown sets the flag.
      // The wait is well above the 300 ms time limits used below, and the early release spares
      // teardown the rest of it.
      released_.wait_for(lock, 1500ms, [this] { return release_; });
      res.set_content("late", "text/plain");
    });
    server_.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      // The digits in the path are the body size: /bytes/1024 answers with 1024 bytes and
      // announces that length.
      res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
    });
    server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      std::size_t total = std::stoul(req.matches[1]);
      // A chunked answer announces no length, so the client learns the size only while reading.
      // For a total of 1025 the provider sends ten chunks of 100 and one of 25, then ends the body
      // when called at offset 1025.
      res.set_chunked_content_provider("text/plain", [total](std::size_t offset, httplib::DataSink& sink) {
        if (offset < total) {
          std::string chunk(std::min<std::size_t>(100, total - offset), 'x');
          sink.write(chunk.data(), chunk.size());
        } else {
          sink.done();
        }
        return true;
      });
    });
    server_.Get("/redirect-to-text", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/text");
    });
    server_.Get("/redirect-to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/hostname");
    });

    // Binding before the thread starts means port_ is known and no longer changes when Url uses
    // it. The loop below waits until the server runs, so a first request cannot come too early.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    serverThread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    client_ = std::make_unique<HttpClient>();
  }

  void TearDown() override {
    // The client goes first: it closes its kept-alive connections, so the server stops at once.
    client_.reset();
    {
      std::lock_guard lock(mutex_);
      // Set under the mutex so that a handler between checking the flag and going to sleep cannot
      // miss the wake-up.
      release_ = true;
    }
    released_.notify_all();
    server_.stop();
    // Returns only once listen_after_bind has ended, so stop has to come first.
    serverThread_.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Polls like the frame loop does, until the request completes or a generous deadline passes.
  void PollUntilDone(const HttpRequest& request) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
      client_->Poll();
      std::this_thread::sleep_for(1ms);
    }
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(request.IsDone()) << request.Url() << " did not complete";
  }

  httplib::Server server_;
  std::thread serverThread_;
  int port_ = 0;
  std::unique_ptr<HttpClient> client_;
  // Filled before SetUp starts the server and not changed afterwards, so the picture handler reads
  // it without the mutex.
  std::string png_ = MakePng();

  // Guards release_ and the three form fields below.
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::string formBody_;
  std::string formContentType_;
  HttpForm formParams_;
};

// Picks one name's values in their given order. Forms are compared name by name because the server
// keeps its parameters in a multimap, which loses the order between different names.
std::vector<std::string> ValuesOf(const HttpForm& form, const std::string& name) {
  std::vector<std::string> values;
  for (const auto& [n, value] : form) {
    if (n == name) values.push_back(value);
  }
  return values;
}

struct FormCase {
  const char* label;
  HttpForm fields;
  std::string expectedBody;
};

TEST_F(HttpClientTest, FormPostKeepsOrderEncodingAndRepeatedNames) {
  // The expected bodies fix the encoding byte by byte. The first letter is C3 84 in UTF-8 and is
  // sent as %C3%84. A space becomes %20 and a plus sign %2B, since a form decoder reads a bare
  // plus as a space. Brackets in field names are encoded too.
  const FormCase cases[] = {
      {"utf8 and reserved characters",
       {{"playerNamePOST", "Ääkkönen & co=1+2"}},
       "playerNamePOST=%C3%84%C3%A4kk%C3%B6nen%20%26%20co%3D1%2B2"},
      {"given order, not sorted", {{"zeta", "1"}, {"alpha", "2"}, {"mid", "3"}}, "zeta=1&alpha=2&mid=3"},
      {"repeated names and an empty value",
       {{"hash", "ab"}, {"allFriendsPOST[]", "111"}, {"allFriendsPOST[]", "222"}, {"allFriendsPOST[]", "333"}, {"date", ""}},
       "hash=ab&allFriendsPOST%5B%5D=111&allFriendsPOST%5B%5D=222&allFriendsPOST%5B%5D=333&date="},
      {"no fields", {}, ""},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto request = client_->PostForm(Url("/form"), c.fields);
    PollUntilDone(*request);
    EXPECT_EQ(request->Status(), HttpStatus::Ok) << request->ErrorMessage();
    EXPECT_EQ(request->Body(), "stored");
    // Taken only after the request is done: the form handler needs the same mutex to answer, so
    // holding it while polling would stall the request.
    std::lock_guard lock(mutex_);
    EXPECT_EQ(formBody_, c.expectedBody);
    EXPECT_EQ(formContentType_, "application/x-www-form-urlencoded");
    // The server's decoding gives back every value; repeated names arrive in the order sent.
    for (const auto& field : c.fields) {
      EXPECT_EQ(ValuesOf(formParams_, field.first), ValuesOf(c.fields, field.first)) << field.first;
    }
  }
}

TEST_F(HttpClientTest, TextGetReturnsBodyAndCode) {
  auto request = client_->GetText(Url("/text"));
  // Poll has not run yet, so the request must still be open however quick the server is.
  EXPECT_FALSE(request->IsDone());
  PollUntilDone(*request);
  EXPECT_TRUE(request->Succeeded()) << request->ErrorMessage();
  EXPECT_EQ(request->ResponseCode(), 200);
  EXPECT_EQ(request->Body(), "Grüße, world");
  EXPECT_EQ(request->ErrorMessage(), "");
  EXPECT_EQ(request->Picture(), nullptr);
}

TEST_F(HttpClientTest, PictureDownloadDecodesPixels) {
  auto request = client_->GetPicture(Url("/picture.png"));
  PollUntilDone(*request);
  ASSERT_EQ(request->Status(), HttpStatus::Ok) << request->ErrorMessage();
  // Hands the surface over: the returned pointer owns it, and the request's own picture is null
  // from then on.
  HttpRequest::Surface picture = request->TakePicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(request->Picture(), nullptr);
  EXPECT_EQ(picture->w, 3);
  EXPECT_EQ(picture->h, 2);
  // A decoder may choose another pixel layout, so the picture is converted to RGBA bytes before
  // comparing.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(picture.get(), SDL_PIXELFORMAT_RGBA32, 0);
  ASSERT_NE(rgba, nullptr);
  for (int i = 0; i < 6; ++i) {
    // Row i / 3 and column i % 3: pixel 4 lies in row 1, column 1, at pitch + 4 bytes. Using pitch
    // allows for padding at the end of a row.
    const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + (i / 3) * rgba->pitch + (i % 3) * 4;
    EXPECT_EQ(p[0], 40 * i) << "pixel " << i;
    EXPECT_EQ(p[1], 255 - 40 * i) << "pixel " << i;
    EXPECT_EQ(p[2], 7) << "pixel " << i;
    EXPECT_EQ(p[3], 255) << "pixel " << i;
  }
  SDL_FreeSurface(rgba);
}

TEST_F(HttpClientTest, PictureThatDoesNotDecodeFailsWithoutSurface) {
  auto request = client_->GetPicture(Url("/not-a-picture.png"));
  PollUntilDone(*request);
  EXPECT_EQ(request->Status(), HttpStatus::DecodeFailed);
  EXPECT_EQ(request->Picture(), nullptr);
  // The transfer itself worked, so the code stays 200 although the picture failed.
  EXPECT_EQ(request->ResponseCode(), 200);
  EXPECT_NE(request->ErrorMessage(), "");
}

TEST_F(HttpClientTest, PicturesOtherThanPngAndJpegOrTooLargeAreRefusedBeforeDecoding) {
  struct Case {
    const char* path;
    const char* mention;
  };
  // The error texts show where the refusal happens. The huge PNG is only a header and some zero
  // bytes, so a decoder that got it would complain about the data and not name the size limit.
  for (const Case& c : {Case{"/huge.png", "20000 x 20000 pixels, larger than 2048 x 2048"},
                        Case{"/huge.svg", "only PNG and JPEG"}}) {
    auto request = client_->GetPicture(Url(c.path));
    PollUntilDone(*request);
    EXPECT_EQ(request->Status(), HttpStatus::DecodeFailed) << c.path;
    EXPECT_EQ(request->Picture(), nullptr);
    EXPECT_NE(request->ErrorMessage().find(c.mention), std::string::npos) << request->ErrorMessage();
  }
}

TEST(PictureHeader, ReadsFormatAndSizeOfPngAndJpeg) {
  std::string png = MakePng();
  auto p = ReadPictureHeader(png);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->format, PictureFormat::Png);
  EXPECT_EQ(p->width, 3);
  EXPECT_EQ(p->height, 2);

  // Width and height differ, so a swap is noticed, and neither is a multiple of JPEG's 8-pixel
  // block, so a size rounded up to whole blocks is noticed too.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 17, 9, 32, SDL_PIXELFORMAT_RGBA32);
  std::string jpeg(64 * 1024, '\0');
  SDL_RWops* out = SDL_RWFromMem(jpeg.data(), static_cast<int>(jpeg.size()));
  ASSERT_EQ(IMG_SaveJPG_RW(surface, out, 0, 90), 0) << IMG_GetError();
  jpeg.resize(static_cast<std::size_t>(SDL_RWtell(out)));
  SDL_RWclose(out);
  SDL_FreeSurface(surface);
  auto j = ReadPictureHeader(jpeg);
  ASSERT_TRUE(j);
  EXPECT_EQ(j->format, PictureFormat::Jpeg);
  EXPECT_EQ(j->width, 17);
  EXPECT_EQ(j->height, 9);

  // The cuts end inside the headers: the first 20 bytes of a PNG hold the width in bytes 16 to 19
  // but not the height after it, and 3 bytes of a JPEG stop before any size.
  for (std::string_view bad : {std::string_view("GIF89a"), std::string_view(png).substr(0, 20),
                               std::string_view(jpeg).substr(0, 3), std::string_view()})
    EXPECT_FALSE(ReadPictureHeader(bad));
}

TEST_F(HttpClientTest, NonSuccessAnswerIsAnErrorWithBodyKept) {
  auto text = client_->GetText(Url("/missing"));
  auto picture = client_->GetPicture(Url("/missing"));
  PollUntilDone(*text);
  PollUntilDone(*picture);
  // Both kinds of request behave alike here: the picture request does not try to decode the 404
  // page but keeps it as its body.
  for (const auto* request : {text.get(), picture.get()}) {
    EXPECT_EQ(request->Status(), HttpStatus::HttpError);
    EXPECT_EQ(request->ResponseCode(), 404);
    EXPECT_EQ(request->Body(), "no such page");
    EXPECT_EQ(request->ErrorMessage(), "HTTP 404");
  }
  EXPECT_EQ(picture->Picture(), nullptr);
}

TEST_F(HttpClientTest, TimeLimitComesFromRequestOrClient) {
  struct Case {
    const char* label;
    std::chrono::milliseconds clientDefault;
    std::chrono::milliseconds perRequest;
  };
  // In the first row the request's own 300 ms win over the client's 15 s. In the second, 0 ms
  // means the request sets no limit, so the client's 300 ms apply.
  const Case cases[] = {{"per request", 15s, 300ms}, {"client default", 300ms, 0ms}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    client_->SetDefaultTimeout(c.clientDefault);
    auto request = client_->GetText(Url("/slow"), {.timeout = c.perRequest});
    PollUntilDone(*request);
    EXPECT_EQ(request->Status(), HttpStatus::Timeout);
    // The code stays 0 because no answer had arrived when time ran out.
    EXPECT_EQ(request->ResponseCode(), 0);
    EXPECT_NE(request->ErrorMessage(), "");
  }
}

TEST_F(HttpClientTest, ZeroDefaultTimeoutIsIgnored) {
  // Zero stands for "not set" on a request, so as a default it would leave no limit to fall back
  // on; the built-in one stays in force.
  client_->SetDefaultTimeout(0ms);
  EXPECT_EQ(client_->DefaultTimeout(), HttpClient::kDefaultTimeout);
}

TEST_F(HttpClientTest, RefusedConnection) {
  // With no listener on the port the OS rejects the connection at once, which has to be told apart
  // from a timeout.
  auto request = client_->GetText("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/text");
  PollUntilDone(*request);
  EXPECT_EQ(request->Status(), HttpStatus::Refused);
  EXPECT_EQ(request->ResponseCode(), 0);
  EXPECT_NE(request->ErrorMessage(), "");
}

TEST_F(HttpClientTest, BodyLimitHoldsWithAndWithoutAnnouncedLength) {
  struct Case {
    std::string path;
    HttpStatus expected;
  };
  const std::string limit = std::to_string(kSmallLimit);
  const std::string over = std::to_string(kSmallLimit + 1);
  // The limit is inclusive: 1024 bytes pass and 1025 fail. The /bytes rows announce their length
  // up front, while the /chunked rows can only be caught by counting during the transfer.
  const Case cases[] = {
      {"/bytes/" + limit, HttpStatus::Ok},
      {"/bytes/" + over, HttpStatus::TooLarge},
      {"/chunked/" + limit, HttpStatus::Ok},
      {"/chunked/" + over, HttpStatus::TooLarge},
      {"/chunked/100000", HttpStatus::TooLarge},
  };
  client_->SetMaxBodyBytes(kSmallLimit);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = client_->GetText(Url(c.path));
    PollUntilDone(*request);
    EXPECT_EQ(request->Status(), c.expected) << request->ErrorMessage();
    // Checked for refused answers too: whatever part of the body was kept may not exceed the
    // limit.
    EXPECT_LE(request->Body().size(), kSmallLimit);
    if (c.expected == HttpStatus::Ok) {
      EXPECT_EQ(request->Body().size(), kSmallLimit);
    }
  }
}

TEST_F(HttpClientTest, RedirectsOnlyToHttp) {
  auto followed = client_->GetText(Url("/redirect-to-text"));
  auto refused = client_->GetText(Url("/redirect-to-file"));
  auto direct = client_->GetText("file:///etc/hostname");
  PollUntilDone(*followed);
  PollUntilDone(*refused);
  PollUntilDone(*direct);
  EXPECT_EQ(followed->Status(), HttpStatus::Ok) << followed->ErrorMessage();
  EXPECT_EQ(followed->Body(), "Grüße, world");
  // Whether the file address comes from a redirect or is given directly, the request fails and its
  // body stays empty.
  for (const auto* request : {refused.get(), direct.get()}) {
    SCOPED_TRACE(request->Url());
    EXPECT_EQ(request->Status(), HttpStatus::Other);
    EXPECT_EQ(request->Body(), "");
  }
}

TEST_F(HttpClientTest, CallbackRunsOnceFromPollAndMayStartAnotherRequest) {
  int textCalls = 0;
  HttpRequestPtr chained;
  int chainedCalls = 0;
  auto request = client_->GetText(Url("/text"), {.onDone = [&](HttpRequest& done) {
    ++textCalls;
    EXPECT_TRUE(done.IsDone());
    // Starts a request from inside Poll, so the client has to cope with its set of running
    // requests changing while it runs callbacks.
    chained = client_->GetPicture(Url("/picture.png"), {.onDone = [&](HttpRequest&) { ++chainedCalls; }});
  }});
  PollUntilDone(*request);
  ASSERT_NE(chained, nullptr);
  PollUntilDone(*chained);
  EXPECT_EQ(chained->Status(), HttpStatus::Ok) << chained->ErrorMessage();
  // Polling on after completion must not run either callback a second time.
  for (int i = 0; i < 5; ++i) client_->Poll();
  EXPECT_EQ(textCalls, 1);
  EXPECT_EQ(chainedCalls, 1);
  EXPECT_EQ(client_->ActiveCount(), 0u);
}

TEST_F(HttpClientTest, ConcurrentRequestsCompleteIndependently) {
  // The 5 s limit is longer than the handler's 1500 ms wait, so this request cannot end by timeout
  // while the fast one runs.
  auto slow = client_->GetText(Url("/slow"), {.timeout = 5s});
  auto fast = client_->GetText(Url("/text"));
  PollUntilDone(*fast);
  EXPECT_TRUE(fast->Succeeded());
  EXPECT_FALSE(slow->IsDone());
  EXPECT_EQ(client_->ActiveCount(), 1u);
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsWithoutCallbacks) {
  bool called = false;
  auto request = client_->GetText(Url("/slow"), {.onDone = [&](HttpRequest&) { called = true; }});
  // About 20 ms of polling gets the transfer under way, and the handler holds its answer far
  // longer, so the client is destroyed in the middle of a request.
  for (int i = 0; i < 20; ++i) {
    client_->Poll();
    std::this_thread::sleep_for(1ms);
  }
  client_.reset();
  // The handle outlives the client and must read as done, or code waiting on it would never
  // finish.
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->Status(), HttpStatus::Cancelled);
  EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, DroppedHandleStillCompletesAndRunsCallback) {
  int calls = 0;
  // The returned handle is dropped at once, so the client itself has to keep the request alive. A
  // success adds 1 and a failure 100, so a total of 1 means exactly one successful callback.
  client_->GetText(Url("/text"), {.onDone = [&](HttpRequest& done) { calls += done.Succeeded() ? 1 : 100; }});
  auto deadline = std::chrono::steady_clock::now() + 10s;
  // There is no handle to ask, so the loop watches the client's active count instead.
  while (client_->ActiveCount() > 0 && std::chrono::steady_clock::now() < deadline) {
    client_->Poll();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace engine
