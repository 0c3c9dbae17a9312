#include "game/progress/SaveFiles.h"

#include "engine/core/Engine.h"

namespace SaveFiles {

std::string Path(const char* fileName) {
  const std::string& dir = engine::Engine::Get().options().dataDir;
  return dir.empty() ? std::string() : dir + fileName;
}

void Write(const char* fileName, const std::string& bytes) {
  std::string path = Path(fileName);
  if (path.empty()) return;
  if (engine::Status s = engine::files::WriteFileAtomic(path, bytes); !s)
    engine::log::Warning("save file not written: " + s.message());
}

}  // namespace SaveFiles
