#pragma once
// Makes clips from recipe files: from the disk cache when it holds the recipe's rendering, else by
// rendering (and storing) it. Long songs are made on a worker thread, so no frame waits for them;
// the caller polls the request once per frame. Warnings of the worker are handed back to the main
// thread, which logs them.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipCache.h"

namespace engine {

// A clip on its way. Ready() turns true once, from the worker; Clip() is then the clip, or null when
// it could not be made.
class ClipRequest {
 public:
  bool Ready() const { return ready_.load(std::memory_order_acquire); }
  std::shared_ptr<const AudioClip> Clip() const { return Ready() ? clip_ : nullptr; }
  // A request answered at once (the silent backend's clips, or a clip already at hand).
  static std::shared_ptr<ClipRequest> Done(std::shared_ptr<const AudioClip> clip);

 private:
  friend class ClipLoader;
  void Finish(std::shared_ptr<const AudioClip> clip) {
    clip_ = std::move(clip);
    ready_.store(true, std::memory_order_release);
  }
  std::shared_ptr<const AudioClip> clip_;
  std::atomic<bool> ready_{false};
};

class ClipLoader {
 public:
  explicit ClipLoader(ClipCache cache) : cache_(std::move(cache)) {}
  ClipLoader(const ClipLoader&) = delete;
  ClipLoader& operator=(const ClipLoader&) = delete;
  ~ClipLoader();  // a rendering in progress stops at its next note; queued ones are dropped

  // On this thread: from the cache, else rendered and stored. `recipeId` names the cache entry.
  std::shared_ptr<const AudioClip> LoadNow(const std::filesystem::path& recipe, const std::string& recipeId);
  // On the worker, in the order asked (the thread starts with the first request).
  std::shared_ptr<ClipRequest> Load(const std::filesystem::path& recipe, const std::string& recipeId);

  // Warnings collected since the last call (the worker's included), oldest first.
  std::vector<std::string> TakeWarnings();
  // Requests still queued or being made.
  int Pending() const;

 private:
  struct Job {
    std::filesystem::path recipe;
    std::string recipeId;
    std::shared_ptr<ClipRequest> request;
  };
  std::shared_ptr<const AudioClip> Make(const std::filesystem::path& recipe, const std::string& recipeId,
                                        const std::stop_token& stop);
  void Work(std::stop_token stop);
  void Warn(std::string message);

  const ClipCache cache_;
  mutable std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<Job> queue_;
  int busy_ = 0;
  std::vector<std::string> warnings_;
  std::jthread worker_;  // last: it stops and joins before the members it uses go
};

}  // namespace engine
