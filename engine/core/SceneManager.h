#pragma once
// The build list of scenes and scene changes: synchronous (at the end of this frame) or in the
// background with progress and held-back activation.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Result.h"

namespace engine {

class Engine;
class Scene;
class Component;
class SceneBuildJob;

// A background load. Progress runs to 0.9 while activation is held back, and to 1 once active.
class AsyncOperation {
 public:
  float progress = 0;
  bool isDone = false;
  bool allowSceneActivation = true;
  int priority = 0;  // higher loads first
  // Set when the load failed (no such scene, a file that does not build): isDone, and no scene
  // will come. The error is also logged.
  std::string error;

 private:
  friend class SceneManager;
  std::unique_ptr<SceneBuildJob> job;
  int buildIndex = -1;
  long long order = 0;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();

  // content/build.json: {"scenes": ["scenes/boot.json", ...]} in build-index order.
  Status LoadBuildList(const std::string& contentPath = "build.json");
  int sceneCountInBuildSettings() const { return static_cast<int>(buildList_.size()); }
  // Scene name of a build index: the file name without folder and extension.
  std::string NameOf(int buildIndex) const;
  int BuildIndexOf(const std::string& name) const;
  Scene& GetActiveScene() const;

  // Replaces the active scene at the end of this frame. An unknown scene logs a warning.
  void LoadScene(int buildIndex);
  void LoadScene(const std::string& name);
  // Loads now (start-up, tests). Returns the error when the scene cannot be built.
  Status LoadSceneNow(int buildIndex);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  // A change that passes through another scene first (a loading screen): loads `through` at the end
  // of this frame and keeps `target` for that scene to take.
  void LoadSceneThrough(int through, int target);
  // The target kept by LoadSceneThrough, or -1; taking it clears it.
  int TakeOnwardTarget();

  // Listeners run after every object of the new scene woke, before any Start. A listener dies
  // with its owner component.
  using Listener = std::function<void(Scene&)>;
  void AddSceneLoaded(Component* owner, Listener listener);
  void RemoveSceneLoaded(Component* owner);

  // Engine hooks: one step of background work per frame, and pending changes at the frame's end.
  void Tick();
  void ApplyPending();

 private:
  void NotifyLoaded(Scene& scene);
  int onwardTarget_ = -1;
  struct Entry {
    std::string path, name;
  };
  struct ListenerEntry {
    Ref<Component> owner;
    bool hasOwner;
    Listener listener;
  };
  Engine& engine_;
  std::vector<Entry> buildList_;
  int pendingSync_ = -1;
  std::vector<std::shared_ptr<AsyncOperation>> async_;
  std::vector<ListenerEntry> listeners_;
  long long asyncCounter_ = 0;
};

}  // namespace engine
