/*
 * Turns recipe files into clips through one routine, Make(), called directly by LoadNow() or from
 * the worker's queue by Load(). The mutex guards the queue, the busy count and the warnings, and
 * is released while a clip is made, so callers do not wait for a rendering. A finished clip
 * reaches the caller through its ClipRequest, whose atomic flag publishes the pointer.
 */
#include "engine/audio/ClipLoader.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "engine/audio/Recipe.h"
#include "engine/audio/Renderer.h"

namespace engine {

std::shared_ptr<ClipRequest> ClipRequest::Done(std::shared_ptr<const AudioClip> clip) {
  auto request = std::make_shared<ClipRequest>();
  request->Finish(std::move(clip));
  return request;
}

// Requests not finished by now never turn ready, even if a caller still holds them.
ClipLoader::~ClipLoader() {
  if (worker_.joinable()) {
    worker_.request_stop();
    wake_.notify_all();
  }
}

std::shared_ptr<const AudioClip> ClipLoader::LoadNow(const std::filesystem::path& recipe, const std::string& recipeId) {
  // An empty stop token can never be triggered, so this rendering runs to its end.
  return Make(recipe, recipeId, {});
}

std::shared_ptr<ClipRequest> ClipLoader::Load(const std::filesystem::path& recipe, const std::string& recipeId) {
  auto request = std::make_shared<ClipRequest>();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({recipe, recipeId, request});
    // Started under the lock, so two callers cannot both find no worker. The new thread blocks on
    // the mutex until the job is in the queue.
    if (!worker_.joinable()) worker_ = std::jthread([this](std::stop_token stop) { Work(stop); });
  }
  wake_.notify_one();
  return request;
}

std::vector<std::string> ClipLoader::TakeWarnings() {
  std::lock_guard lock(mutex_);
  return std::exchange(warnings_, {});
}

int ClipLoader::Pending() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(queue_.size()) + busy_;
}

// Takes the mutex itself, so it must not be called with the mutex held.
void ClipLoader::Warn(std::string message) {
  std::lock_guard lock(mutex_);
  warnings_.push_back(std::move(message));
}

void ClipLoader::Work(std::stop_token stop) {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      // False means a stop with an empty queue. If jobs remain at a stop, one is still taken, and
      // the check after Make() ends the loop.
      if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      // Raised under the same lock as the pop, so Pending() never misses a job between queue and
      // work.
      ++busy_;
    }
    // Nobody waits any more for a clip whose request was dropped.
    std::shared_ptr<const AudioClip> clip;
    // The job holds one reference itself, so a count of 1 means that the caller has let go.
    if (job.request.use_count() > 1) clip = Make(job.recipe, job.recipeId, stop);
    if (stop.stop_requested()) return;
    // Answered before the busy count drops, so a caller who sees Pending() reach 0 finds the
    // request ready.
    job.request->Finish(std::move(clip));
    std::lock_guard lock(mutex_);
    --busy_;
  }
}

// May run on the caller's thread and the worker at once; the loader state it changes is reached
// only through Warn().
std::shared_ptr<const AudioClip> ClipLoader::Make(const std::filesystem::path& recipe, const std::string& recipeId,
                                                  const std::stop_token& stop) {
  std::ifstream in(recipe, std::ios::binary);
  std::error_code error;
  std::string text;
  // A directory can open as a stream without an error, so the file type is checked as well.
  const bool readable = std::filesystem::is_regular_file(recipe, error) && in;
  if (readable) text.assign(std::istreambuf_iterator<char>(in), {});
  if (!readable || in.bad()) {
    Warn("Sound recipe '" + recipe.string() + "' cannot be read; it will not play");
    return nullptr;
  }
  try {
    const recipe::Recipe parsed = recipe::ParseRecipe(text, recipe.stem().string());
    const std::uint64_t key = ClipCache::Key(text);
    if (auto cached = cache_.Load(recipeId, key, parsed.name)) return cached;
    auto clip = std::make_shared<AudioClip>(recipe::Render(parsed, stop));
    // A stopped rendering may be incomplete; storing it would let later starts load it as the
    // whole clip.
    if (stop.stop_requested()) return nullptr;
    if (std::string warning = cache_.Store(recipeId, key, *clip); !warning.empty()) Warn(std::move(warning));
    return clip;
  } catch (const recipe::RecipeError& e) {
    Warn("Sound recipe '" + recipe.string() + "' is invalid (" + e.what() + "); it will not play");
    return nullptr;
  }
}

}  // namespace engine
