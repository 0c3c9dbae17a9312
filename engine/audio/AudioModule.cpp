/*
 * Serves clips by name along two paths. Clip() blocks and keeps its result in a map, while
 * RequestClip() hands out a request that the loader's worker fulfils and the module holds only
 * weakly. EndFrame() must run each frame: it moves the backend's clock, logs the worker's warnings
 * and notes failed requests.
 */
#include "engine/audio/AudioModule.h"

#include <fstream>
#include <iterator>

#include "engine/audio/AudioLog.h"
#include "engine/audio/Recipe.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// warn_ has to be declared before backend_: members initialise in declaration order, and opening
// the device may already warn through it.
AudioModule::AudioModule(AudioOutput output, std::string cacheDir)
    : warn_([](const std::string& message) { log::Warning(message); }),
      backend_(CreateAudioBackend(output, warn_)),
      loader_(ClipCache(std::move(cacheDir))) {}

void AudioModule::EndFrame() {
  backend_->Tick(Time::unscaledDeltaTime());
  for (std::string& warning : loader_.TakeWarnings()) log::Warning(warning);
  // Ready() is tested first because Clip() is also null while the clip is still being made.
  for (const auto& [name, weak] : requests_)
    if (auto request = weak.lock(); request && request->Ready() && !request->Clip()) failed_.insert(name);
  std::erase_if(requests_, [](const auto& entry) { return entry.second.expired(); });
}

namespace {
Result<std::string> RecipePath(const std::string& name) { return files::ContentPath("sounds/" + name + ".json"); }
}  // namespace

std::shared_ptr<const AudioClip> AudioModule::Clip(const std::string& name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  std::shared_ptr<const AudioClip> clip;
  if (backend_->IsSilent()) {
    clip = Measure(name);
  } else if (auto path = RecipePath(name)) {
    clip = loader_.LoadNow(path.value(), name);
    // Takes all that has collected, so warnings from the worker may be logged here too.
    for (std::string& warning : loader_.TakeWarnings()) log::Warning(warning);
  } else {
    log::Warning(path.error());
  }
  clips_[name] = clip;  // a failed clip is remembered too: one warning, not one per play
  return clip;
}

std::shared_ptr<ClipRequest> AudioModule::RequestClip(const std::string& name) {
  // An expired entry can linger until EndFrame(); it falls through and is replaced below.
  if (auto it = requests_.find(name); it != requests_.end())
    if (auto held = it->second.lock()) return held;
  std::shared_ptr<ClipRequest> request;
  if (failed_.contains(name)) {
    request = ClipRequest::Done(nullptr);  // warned about once already
  } else if (backend_->IsSilent()) {
    // Ready on return, and clips_ keeps this clip even after the request is dropped.
    request = ClipRequest::Done(Clip(name));
  } else if (auto path = RecipePath(name)) {
    request = loader_.Load(path.value(), name);
  } else {
    log::Warning(path.error());
    request = ClipRequest::Done(nullptr);
  }
  // Stored as a weak_ptr, so the caller must hold the request or its clip.
  requests_[name] = request;
  return request;
}

// Reads the recipe for its length only: what the silent backend needs to keep time.
std::shared_ptr<const AudioClip> AudioModule::Measure(const std::string& name) {
  auto path = RecipePath(name);
  if (!path) {
    log::Warning(path.error());
    return nullptr;
  }
  std::ifstream in(path.value(), std::ios::binary);
  if (!in) {
    AudioWarning(warn_, "Sound recipe '" + path.value() + "' cannot be read; it will not play");
    return nullptr;
  }
  const std::string text(std::istreambuf_iterator<char>(in), {});
  try {
    const recipe::Recipe parsed = recipe::ParseRecipe(text, std::filesystem::path(path.value()).stem().string());
    auto clip = std::make_shared<AudioClip>();
    clip->name = parsed.name;
    clip->channels = parsed.channels;
    // Rounded to the nearest frame: 1.5 s gives 66150.
    clip->silentFrames = std::llround(parsed.length * kAudioSampleRate);
    return clip;
  } catch (const recipe::RecipeError& error) {
    AudioWarning(warn_, "Sound recipe '" + path.value() + "' is invalid (" + error.what() + "); it will not play");
    return nullptr;
  }
}

// Null as well when there is no engine.
AudioModule* AudioModule::Current() {
  Engine* e = Engine::TryGet();
  return e ? e->GetModule<AudioModule>() : nullptr;
}

}  // namespace engine
