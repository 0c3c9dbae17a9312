#pragma once
// Rendered clips kept on disk between runs ($XDG_CACHE_HOME/pellavia/sounds), so that a long song
// is synthesised once per change of its recipe, not at every start. Entries are 16-bit PCM behind
// a small header; one that cannot be read is simply rendered again.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace engine {

// $XDG_CACHE_HOME/pellavia/sounds, else ~/.cache/pellavia/sounds; empty when neither is known.
std::string DefaultAudioCacheDir();

class ClipCache {
 public:
  explicit ClipCache(std::string dir = "") : dir_(std::move(dir)) {}
  bool Enabled() const { return !dir_.empty(); }
  const std::string& Dir() const { return dir_; }

  // Changes with the recipe text and with the renderer, so a stale entry is never used.
  static std::uint64_t Key(std::string_view recipeText);

  // The clip stored for this recipe and key, named `clipName`; null when there is none (or it is damaged).
  std::shared_ptr<AudioClip> Load(const std::string& recipeId, std::uint64_t key, const std::string& clipName) const;
  // Stores the clip and removes older entries of the same recipe. Returns a warning, empty on success.
  std::string Store(const std::string& recipeId, std::uint64_t key, const AudioClip& clip) const;

 private:
  std::string PathOf(const std::string& recipeId, std::uint64_t key) const;
  std::string dir_;
};

}  // namespace engine
