/*
 * Owns a scene's root objects, hands them in and out, and walks their trees by path or in full.
 * Both kinds of walk pass over destroyed roots.
 */
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {

Scene::~Scene() {
  roots_.clear();  // objects before module data: colliders leave the physics world first
  data_.clear();
}

GameObject* Scene::AddRoot(std::unique_ptr<GameObject> object) {
  GameObject* raw = object.get();
  raw->parent_ = nullptr;
  raw->SetSceneRecursive(this);
  roots_.push_back(std::move(object));
  return raw;
}

std::unique_ptr<GameObject> Scene::RemoveRoot(GameObject* object) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == object; });
  if (it == roots_.end()) return nullptr;
  std::unique_ptr<GameObject> out = std::move(*it);
  roots_.erase(it);
  return out;
}

// Splits at the first slash: for A/B/C each live root named A is asked for B/C until one has it,
// so a second root of the same name still gets its turn.
GameObject* Scene::Find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->destroyed_ || r->name != head) continue;
    if (slash == std::string_view::npos) return r.get();
    if (GameObject* found = r->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

void Scene::ForEachObject(const std::function<void(GameObject&)>& visit) const {
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    if (o.destroyed_) return;
    visit(o);
    for (size_t i = 0; i < o.childCount(); ++i) walk(*o.GetChild(i));
  };
  // Goes by index, so a visit that appends a root does not invalidate the loop.
  for (size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i]);
}

}  // namespace engine
