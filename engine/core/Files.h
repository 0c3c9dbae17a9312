#pragma once
// The content folder (read-only game data), the data folder (the player's files) and safe writes.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace engine::files {

// Content folder: set explicitly, else $PELLAVIA_CONTENT_DIR, else the source tree's content/.
void SetContentDir(std::string dir);
const std::string& ContentDir();
// A path inside the content folder. Refuses absolute paths and "..", so data cannot point outside it.
Result<std::string> ContentPath(std::string_view relative);

// The data folder: --data-dir, else $XDG_DATA_HOME/pellavia, else ~/.local/share/pellavia.
std::string DefaultDataDir();
Status EnsureDir(const std::string& dir);

Result<std::string> ReadFile(const std::string& path);
// The same, refusing a file larger than maxBytes before reading any of it.
Result<std::string> ReadFile(const std::string& path, std::size_t maxBytes);
bool Exists(const std::string& path);
// Writes to a temporary file "<path>.tmp-<pid>" in the same folder (created anew, never through a
// link), flushes it to disk, renames it over the target and flushes the folder, so a crash or a
// full disk never leaves a half-written file. A path that names a device or a pipe is written
// directly.
Status WriteFileAtomic(const std::string& path, std::string_view bytes);
// Removes the temporary files of writes that were killed: "*.tmp-<pid>" of processes no longer
// running. Returns how many were removed.
int RemoveStaleTempFiles(const std::string& dir);
// Moves an unreadable file aside as "<path>.damaged-<timestamp>"; returns the new name.
Result<std::string> MoveAside(const std::string& path);

}  // namespace engine::files
