#pragma once
// The frame loop and the owner of scenes, lifecycles, routines and destruction.
//
// One frame: input sampled -> pending Starts -> fixed steps (FixedUpdate, modules' FixedStep) as
// scaled time accumulates -> Update -> routines -> LateUpdate -> Render -> end-of-frame routines ->
// deferred destruction -> scene change -> preferences flushed -> modules' EndFrame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/EngineModule.h"
#include "engine/core/Result.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace engine {

class Input;
class Prefs;
class Settings;
class SceneManager;

struct EngineOptions {
  bool headless = true;
  std::string contentDir;  // empty: the default content folder
  std::string dataDir;     // empty: no data folder (no prefs, no log file)
};

// What game code asked of the application (Application's setters): the window and the frame loop
// follow it.
struct ApplicationState {
  int targetFrameRate = 60;
  bool neverSleep = false;
  int quality = 0;
  bool fullscreen = false;
};

// How the headless driver reaches the modules that carry out its screenshot and its button and text
// input lines: each module sets its link while it is installed.
struct DriverLinks {
  std::function<Status(const std::string& path)> writeScreenshot;  // the renderer
  std::function<Status(const std::string& path)> pressButton;      // the interface
  std::function<Status(const std::string& path)> focusField;       // the interface
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Get();
  static Engine* TryGet();

  const EngineOptions& options() const { return options_; }
  Input& input() { return *input_; }
  Prefs& prefs() { return *prefs_; }
  Settings& settings() { return *settings_; }
  SceneManager& scenes() { return *scenes_; }
  ApplicationState& application() { return application_; }
  // Game and real time of this engine's frames: written by the frame loop, read through Time.
  detail::Clock& clock() { return clock_; }
  DriverLinks& driverLinks() { return driverLinks_; }

  // Runs one whole frame. realDeltaSeconds is the measured (or, headless, fixed) frame time.
  void RunFrame(double realDeltaSeconds);
  // Called right after the input's per-frame reset, to feed this frame's events.
  std::function<void(Input&)> inputSampler;
  bool quitRequested = false;

  Scene& activeScene() { return *active_; }
  Scene& persistentScene() { return *persistent_; }
  // A new empty object: under parent, or a root of the active scene.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Puts a root object (and its subtree) into the active scene and wakes it.
  GameObject* AddToActiveScene(std::unique_ptr<GameObject> object, GameObject* parent = nullptr);
  // Deferred: at the end of this frame, or after delay seconds of game time.
  void Destroy(GameObject* object, float delaySeconds = 0);
  void Destroy(Component* component, float delaySeconds = 0);
  void DestroyImmediate(GameObject* object);
  void DontDestroyOnLoad(GameObject* object);
  void ForEachObject(const std::function<void(GameObject&)>& visit) const;
  // First object with the name (or, given "A/B", the path from a root), surviving objects first.
  GameObject* Find(std::string_view nameOrPath) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType() const {
    T* found = nullptr;
    ForEachObject([&](GameObject& o) {
      if (!found && o.activeInHierarchy()) found = o.GetComponent<T>();
    });
    return found;
  }

  void AddModule(std::unique_ptr<EngineModule> module);
  // A child process (a link opener) to collect once it exits, checked at the end of every frame,
  // so it leaves no zombie and nobody waits for it.
  void ReapLater(int pid) { children_.push_back(pid); }
  std::size_t childrenRunning() const { return children_.size(); }
  template <class T>
  T* GetModule() const {
    for (auto& m : modules_)
      if (auto* t = dynamic_cast<T*>(m.get())) return t;
    return nullptr;
  }

  // Replaces the active scene with a built one: the old scene's objects are destroyed, the new
  // scene's objects wake (Awake, OnEnable), then the scene-loaded listeners run.
  void ActivateScene(std::unique_ptr<Scene> scene, const std::function<void(Scene&)>& onLoaded);

  // Internal to the core: lifecycle plumbing called by GameObject and Component.
  void NotifyAttached(Component& c);
  void NotifyActiveChanged(GameObject& object);
  void NotifyEnabledChanged(Component& c);
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutines(Component& owner);
  void ResumeRoutine(const std::shared_ptr<RoutineState>& state);
  void AdoptRoutine(std::shared_ptr<RoutineState> state);
  // True while the end-of-frame pass of routines runs: a wait for the end of frame started there
  // waits for the next frame's.
  bool runningEndOfFrameRoutines() const { return atEndOfFrame_; }
  // Calls a component callback, logging (not propagating) what it throws.
  template <class F>
  void Call(Component& c, const char* what, F&& f);

 private:
  struct PendingDestroy {
    Ref<Object> target;
    double time;
  };
  void SetLive(Component& c, bool live);
  void Wake(GameObject& object);
  void Sleep(GameObject& object);
  void DestroyNow(GameObject& object);
  void DestroyNow(Component& component);
  void RunStarts();
  void RunFixedSteps();
  template <class F>
  void ForEachLive(F&& f);
  void RunRoutines(bool endOfFrame);
  bool WaitOver(const RoutineState& s, bool endOfFrame) const;
  void ProcessDestroyQueue();
  void LogCallbackError(Component& c, const char* what, const char* message);

  EngineOptions options_;
  std::vector<int> children_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<std::unique_ptr<EngineModule>> modules_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::vector<Component*> live_;  // components woken, in wake order; holes are nullptr
  std::vector<Ref<Component>> pendingStart_;
  std::vector<std::shared_ptr<RoutineState>> routines_;
  std::vector<PendingDestroy> destroyQueue_;
  double fixedAccumulator_ = 0;
  bool atEndOfFrame_ = false;
  ApplicationState application_;
  detail::Clock clock_;
  DriverLinks driverLinks_;
};

template <class F>
void Engine::Call(Component& c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    LogCallbackError(c, what, e.what());
  }
}

}  // namespace engine
