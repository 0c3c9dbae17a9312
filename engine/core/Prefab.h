#pragma once
// Prefabs: object trees described in content/prefabs/*.json, instantiated any number of times.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace engine {

class GameObject;
struct PrefabData;

class Prefab {
 public:
  Prefab() = default;
  // Loads (once, then cached) and checks a prefab file given relative to the content folder.
  static Result<Prefab> Load(const std::string& contentPath);
  const std::string& path() const { return path_; }
  bool valid() const { return data_ != nullptr; }
  const std::shared_ptr<const PrefabData>& data() const { return data_; }

 private:
  std::string path_;
  std::shared_ptr<const PrefabData> data_;
};

// Builds a copy of the prefab at a world position and rotation (degrees), under parent or as a root
// of the active scene, and wakes it. Returns nullptr (and logs why) when the prefab cannot be built.
GameObject* Instantiate(const Prefab& prefab, Vector3 position = {}, float rotation = 0,
                        GameObject* parent = nullptr);

}  // namespace engine
