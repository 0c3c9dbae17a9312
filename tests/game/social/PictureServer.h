#pragma once
// A real picture server for the social network's tests: cpp-httplib on 127.0.0.1 serving PNGs of
// distinct sizes (a picture is told apart by its size), one of which can be held back until the
// test lets it go, so an answer can be made to arrive after a later login.
#include <SDL.h>
#include <SDL_image.h>
#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace gametest {

inline std::string PngOfSize(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 90, 255));
  std::string bytes(64 * 1024, '\0');
  SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
  IMG_SavePNG_RW(s, out, 0);
  bytes.resize(static_cast<size_t>(SDL_RWtell(out)));
  SDL_RWclose(out);
  SDL_FreeSurface(s);
  return bytes;
}

class PictureServer {
 public:
  PictureServer() {
    server_.set_tcp_nodelay(true);
    server_.Get(R"(/(\w+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
      std::string name = req.matches[1];
      std::unique_lock lock(mutex_);
      ++asked_[name];
      changed_.notify_all();
      changed_.wait(lock, [&] { return name != heldBack_ || stopping_; });
      auto it = sizes_.find(name);
      if (it == sizes_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(PngOfSize(it->second, it->second), "image/png");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~PictureServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    server_.stop();
    thread_.join();
  }

  // "/<name>.png" answers a square picture `size` pixels wide.
  void Add(const std::string& name, int size) {
    std::lock_guard lock(mutex_);
    sizes_[name] = size;
  }
  std::string Url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + name + ".png"; }
  void HoldBack(const std::string& name) {
    std::lock_guard lock(mutex_);
    heldBack_ = name;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    heldBack_.clear();
    changed_.notify_all();
  }
  int Asked(const std::string& name) {
    std::lock_guard lock(mutex_);
    return asked_[name];
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, int> sizes_, asked_;
  std::string heldBack_;
  bool stopping_ = false;
};

}  // namespace gametest
