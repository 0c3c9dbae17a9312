#pragma once
// A loaded scene: its root objects, and per-scene data that engine modules hang on it (the physics world).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  size_t rootCount() const { return roots_.size(); }
  GameObject* GetRoot(size_t i) const { return roots_.at(i).get(); }
  // Adds a root object (appended last).
  GameObject* AddRoot(std::unique_ptr<GameObject> object);
  std::unique_ptr<GameObject> RemoveRoot(GameObject* object);
  // Root by name, or a path "Root/Child".
  GameObject* Find(std::string_view path) const;
  void ForEachObject(const std::function<void(GameObject&)>& visit) const;

  // Data an engine module keeps per scene, destroyed after the scene's objects.
  template <class T>
  T* Data() const {
    auto it = data_.find(typeid(T));
    return it == data_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  template <class T>
  T& SetData(std::unique_ptr<T> value) {
    T& ref = *value;
    data_[typeid(T)] = std::shared_ptr<void>(std::move(value));
    return ref;
  }
  void ClearData() { data_.clear(); }

 private:
  friend class Engine;
  friend class GameObject;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::map<std::type_index, std::shared_ptr<void>> data_;
};

}  // namespace engine
