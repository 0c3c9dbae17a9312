#pragma once
// State shared while one file's object tree is built: the file name and the references waiting for
// the whole tree to exist.
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"

namespace engine {

// Where paths of one file are looked up: the file's root objects (a scene) or one root (a prefab,
// whose paths start below its root; "." is the root itself).
class ResolveScope {
 public:
  std::vector<GameObject*> roots;
  bool prefab = false;
};

class LoadSession {
 public:
  explicit LoadSession(std::string f) : file(std::move(f)) {}
  std::string file;
  std::vector<DeferredResolve> deferred;
  Status ResolveAll(const ResolveScope& scope) {
    for (auto& d : deferred)
      if (Status s = d(scope); !s) return s;
    deferred.clear();
    return Status::Ok();
  }
};

}  // namespace engine
