#pragma once
// Where the four save files live and how they are read and written: the data folder's path with the
// file name appended, whole-file atomic writes, and damaged files moved aside so defaults apply.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/nrbf/Result.h"

namespace SaveFiles {

inline constexpr const char* kPlayer = "/PlayerData.pv";
inline constexpr const char* kLevels = "/LevelsData.pv";
inline constexpr const char* kColors = "/ColorsData.pv";
inline constexpr const char* kAccessories = "/AccessoriesData.pv";

// The data folder's path with the name appended directly (the names begin with a slash); empty when
// the run has no data folder (some tests), in which case nothing is read or written.
std::string Path(const char* fileName);

// A save file above this size is damaged: a full levels file (30 levels of 20 strokes of 100
// points, bench_save_files) is 1.04 MiB. Decoding takes about 10 times a levels file's size (one
// object per stored point) and an eighth of a flag file's (bench_save_memory).
inline constexpr std::size_t kMaxBytes = std::size_t{4} << 20;

// Moves the file aside as damaged files are (kept, out of the way), logging why; nothing when it
// is absent or the run saves nothing.
void MoveAside(const char* fileName, const std::string& why);

// Reads and decodes a save file. Absent: nullopt, silently. Unreadable or of another shape: moved
// aside as damaged with a warning, and nullopt so the caller's defaults apply.
template <class T>
std::optional<T> Load(const char* fileName,
                      const std::function<engine::nrbf::Result<T>(std::string_view)>& decode) {
  std::string path = Path(fileName);
  if (path.empty() || !engine::files::Exists(path)) return std::nullopt;
  auto bytes = engine::files::ReadFile(path, kMaxBytes);
  std::string why;
  if (bytes) {
    auto decoded = decode(bytes.value());
    if (decoded.ok()) return std::move(decoded.value());
    why = decoded.error().Describe();
  } else {
    why = bytes.error();
  }
  MoveAside(fileName, "it cannot be read (" + why + "); defaults apply");
  return std::nullopt;
}

// Writes the whole file anew, atomically; on a failure the old file stays, the failure is logged
// once until a save succeeds again, and the player is told once (Prefs::NoteDataWrite). Nothing
// is written in a run that saves nothing (the preferences tell why, once).
void Write(const char* fileName, const std::string& bytes);


}  // namespace SaveFiles
