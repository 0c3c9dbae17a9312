/*
 * Resolves save names against the data folder and writes or sets aside whole files there; without
 * a data folder, or with read-only preferences, nothing on disk changes.
 */
#include "game/progress/SaveFiles.h"

#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"

namespace SaveFiles {

std::string Path(const char* fileName) {
  const std::string& dir = engine::Engine::Get().options().dataDir;
  // A folder "/data" gives "/data/PlayerData.pv"; the empty case returns early, or the result
  // would be "/PlayerData.pv" at the file system's root.
  return dir.empty() ? std::string() : dir + fileName;
}

namespace {
bool Saving() { return !engine::Engine::Get().prefs().readOnly(); }
}  // namespace

void Write(const char* fileName, const std::string& bytes) {
  std::string path = Path(fileName);
  if (path.empty() || !Saving()) return;
  engine::Status written = engine::files::WriteFileAtomic(path, bytes);
  if (!written) written = engine::Status::Error("save file not written: " + written.message());
  // Successes are passed on too, because a good save is what re-arms the logging of failures.
  engine::Engine::Get().prefs().NoteDataWrite(written);
}

void MoveAside(const char* fileName, const std::string& why) {
  std::string path = Path(fileName);
  if (path.empty() || !engine::files::Exists(path)) return;
  if (!Saving()) {
    engine::log::Warning("save file " + path + ": " + why + "; left in place (this run saves nothing)");
    return;
  }
  auto moved = engine::files::MoveAside(path);
  engine::log::Warning("save file " + path + ": " + why + "; " +
                       (moved ? "moved to " + moved.value() : "left in place (" + moved.error() + ")"));
}

}  // namespace SaveFiles
