/*
 * Stores each rendering as one file whose name joins the flattened recipe id and a hash of the
 * recipe text and renderer version, so a changed recipe looks for a different file. Load() treats
 * a missing, foreign or damaged entry alike, returning null so that the caller renders again.
 * Store() writes a temporary file, renames it into place and only then deletes the recipe's older
 * entries. An empty directory turns both into no-ops. No state changes between calls; everything
 * kept is on disk.
 */
#include "engine/audio/ClipCache.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Bump whenever the synthesiser's output changes, so entries made by an older one are not used.
constexpr std::string_view kRendererVersion = "pellavia-synth-2";
// Has no terminating zero, so it is copied and compared by size, not as a C string.
constexpr char kMagic[8] = {'P', 'L', 'V', 'P', 'C', 'M', '1', '\n'};
// The longest clip a recipe can give, with room: a header asking for more is damaged.
constexpr std::uint64_t kMaxFrames = 121ull * kAudioSampleRate;

// Written and read as raw memory: 8 + 4 + 4 + 8 = 24 bytes with no padding between fields. A
// change of layout makes existing entries unreadable, so it needs a new magic or renderer version
// with it.
struct Header {
  char magic[8];
  std::uint32_t sampleRate;
  std::uint32_t channels;
  std::uint64_t frames;
};

// Recipe ids may name subfolders ("songs/menu_1"): flattened into one file name.
std::string FlatName(const std::string& recipeId) {
  std::string flat = recipeId;
  std::replace(flat.begin(), flat.end(), '/', '_');
  return flat;
}

}  // namespace

// A variable that is set but empty counts as unset. The empty result in turn disables the cache
// through Enabled().
std::string DefaultAudioCacheDir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/pellavia/sounds";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.cache/pellavia/sounds";
  return "";
}

// Hashes the raw text, so even an edit to whitespace or to the order of fields gives a new key and
// a new rendering.
std::uint64_t ClipCache::Key(std::string_view recipeText) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a, 64 bits
  auto mix = [&hash](std::string_view bytes) {
    for (unsigned char c : bytes) {
      hash ^= c;
      hash *= 1099511628211ull;
    }
  };
  mix(kRendererVersion);
  mix(recipeText);
  return hash;
}

// The key is padded to 16 hex digits, which with the terminator fill the 17 bytes. Key 255 for
// "songs/menu_1" ends in "songs_menu_1-00000000000000ff.pcm". Store() relies on this fixed width
// when it looks for older entries.
std::string ClipCache::PathOf(const std::string& recipeId, std::uint64_t key) const {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
  return dir_ + "/" + FlatName(recipeId) + "-" + hex + ".pcm";
}

std::shared_ptr<AudioClip> ClipCache::Load(const std::string& recipeId, std::uint64_t key,
                                           const std::string& clipName) const {
  if (!Enabled()) return nullptr;
  std::ifstream in(PathOf(recipeId, key), std::ios::binary);
  Header header{};
  if (!in || !in.read(reinterpret_cast<char*>(&header), sizeof header)) return nullptr;
  // Checked before anything is allocated from the header: the frame limit is 121 * 44100 =
  // 5336100, so a stereo entry takes at most 10672200 samples, about 21 MB as 16-bit values.
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.sampleRate != kAudioSampleRate ||
      (header.channels != 1 && header.channels != 2) || header.frames == 0 || header.frames > kMaxFrames) {
    return nullptr;
  }
  const std::size_t count = static_cast<std::size_t>(header.frames) * header.channels;
  std::vector<std::int16_t> pcm(count);
  if (!in.read(reinterpret_cast<char*>(pcm.data()), static_cast<std::streamsize>(count * sizeof(std::int16_t))) ||
      in.peek() != std::char_traits<char>::eof()) {
    return nullptr;  // cut short or grown: not what was written
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = clipName;
  clip->sampleRate = static_cast<int>(header.sampleRate);
  clip->channels = static_cast<int>(header.channels);
  clip->samples.resize(count);
  // The inverse of the scaling in Store(): 32767 becomes 1.0 and -32767 becomes -1.0.
  std::transform(pcm.begin(), pcm.end(), clip->samples.begin(), [](std::int16_t v) { return v / 32767.0f; });
  return clip;
}

std::string ClipCache::Store(const std::string& recipeId, std::uint64_t key, const AudioClip& clip) const {
  // A measured clip has a length but no samples; storing it would leave a header that promises
  // frames with no data behind it.
  if (!Enabled() || clip.samples.empty()) return "";
  std::error_code error;
  fs::create_directories(dir_, error);
  if (error) return "Sound cache folder '" + dir_ + "' cannot be made (" + error.message() + "); sounds are rendered at every start";

  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.sampleRate = static_cast<std::uint32_t>(clip.sampleRate);
  header.channels = static_cast<std::uint32_t>(clip.channels);
  header.frames = static_cast<std::uint64_t>(clip.Frames());
  std::vector<std::int16_t> pcm(clip.samples.size());
  std::transform(clip.samples.begin(), clip.samples.end(), pcm.begin(), [](float v) {
    // Clamping comes first because a sample of 1.2 would scale to about 39320, which does not fit
    // 16 bits; it is stored as 32767 instead. A sample of 0.5 scales to 16383.5 and rounds to
    // 16384.
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
  });

  // A private temporary name, renamed into place: a reader never sees half a file, and two writers
  // of the same entry (two games started at once) do not mix their bytes.
  const std::string path = PathOf(recipeId, key);
  const std::string temporary = path + ".tmp-" + std::to_string(getpid()) + "-" +
                                std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * sizeof(std::int16_t)));
    // The flush pushes out buffered bytes, so a full disk shows up here, before the rename could
    // publish a short file. A failed open ends here too, since the writes leave the stream in its
    // failed state.
    if (!out.flush()) {
      out.close();
      fs::remove(temporary, error);
      return "Sound cache entry '" + path + "' cannot be written; it is rendered again next time";
    }
  }
  fs::rename(temporary, path, error);
  if (error) {
    fs::remove(temporary, error);
    return "Sound cache entry '" + path + "' cannot be written; it is rendered again next time";
  }
  // Older renderings of this recipe are never read again.
  const std::string prefix = FlatName(recipeId) + "-";
  // Runs only after the rename succeeded, so a failed store leaves the older entries alone. If the
  // folder cannot be listed, the loop has nothing to visit and the store still counts as a
  // success.
  for (const auto& entry : fs::directory_iterator(dir_, error)) {
    const std::string name = entry.path().filename().string();
    // The exact length, 16 digits plus 4 for ".pcm", protects recipes whose names merely begin
    // alike: cleaning up "shot" must not delete "shot-big-" entries. Temporary files of other
    // writers do not end in ".pcm" and stay.
    if (entry.path().string() != path && name.starts_with(prefix) && name.ends_with(".pcm") &&
        name.size() == prefix.size() + 16 + 4) {
      fs::remove(entry.path(), error);
    }
  }
  return "";
}

}  // namespace engine
