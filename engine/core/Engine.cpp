/*
 * Drives the frames and carries objects through waking, starting, sleeping and destruction. Woken
 * components are registered in `live_`, which the update passes walk by index; destruction blanks
 * a slot and the end of the frame closes the gaps. Routines are shared states in `routines_`, each
 * recording what it waits for, and two passes per frame resume those whose wait is over.
 * `gCurrent` makes the one running engine reachable from static code, so a second cannot exist
 * beside it.
 */
#include "engine/core/Engine.h"

#include <sys/wait.h>

#include <algorithm>
#include <cassert>

#include "engine/core/Files.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
Engine* gCurrent = nullptr;
// Slack for sums of frame times: a total that lands a hair short of a deadline or a fixed step
// would otherwise cost a whole extra frame.
constexpr double kTimeEpsilon = 1e-6;
constexpr double kMaxFixedBacklog = 1.0 / 3.0;  // game seconds of fixed steps one frame may run
}  // namespace

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      input_(std::make_unique<Input>()),
      prefs_(std::make_unique<Prefs>()),
      settings_(std::make_unique<Settings>()),
      active_(std::make_unique<Scene>("", -1)),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
  assert(!gCurrent && "one Engine at a time");
  // Set before the steps below so that they can reach Engine::Get(); the members built in the
  // initializer list ran without a current engine.
  gCurrent = this;
  files::SetContentDir(options_.contentDir);  // empty: the default folder, not an earlier engine's
  settings_->Load(options_.dataDir);
  if (!options_.dataDir.empty()) {
    // The folder must exist before the log and the preferences open in it. A failure is logged and
    // start-up goes on.
    if (Status s = files::EnsureDir(options_.dataDir); !s) log::Warning(s.message());
    log::OpenFile(options_.dataDir + "/pellavia.log");
    prefs_->Open(options_.dataDir + "/prefs.db");
    if (!prefs_->readOnly())
      if (int n = files::RemoveStaleTempFiles(options_.dataDir); n > 0)
        log::Info("removed " + std::to_string(n) + " temporary file(s) of interrupted saves");
  }
  input_->LoadBindings(options_.dataDir);
  scenes_ = std::make_unique<SceneManager>(*this);
}

// Roots are taken from the back until none remain, so one that a callback adds during teardown
// goes too. `gCurrent` is cleared last because those callbacks may call Engine::Get().
Engine::~Engine() {
  // Scenes go first, so components can still reach modules and services while they are destroyed.
  while (active_->rootCount() > 0) DestroyNow(*active_->GetRoot(active_->rootCount() - 1));
  for (auto& m : modules_) m->OnSceneDestroyed(*active_);
  active_.reset();
  while (persistent_->rootCount() > 0) DestroyNow(*persistent_->GetRoot(persistent_->rootCount() - 1));
  for (auto& m : modules_) m->OnSceneDestroyed(*persistent_);
  persistent_.reset();
  // Destroying a suspended coroutine runs the destructors of its locals, so this comes while the
  // modules still exist.
  for (auto& r : routines_)
    if (r->coroutine) r->coroutine.destroy();
  routines_.clear();
  scenes_.reset();
  modules_.clear();
  prefs_->Close();
  log::CloseFile();
  gCurrent = nullptr;
}

Engine& Engine::Get() {
  assert(gCurrent && "no Engine");
  return *gCurrent;
}
Engine* Engine::TryGet() { return gCurrent; }

void Engine::AddModule(std::unique_ptr<EngineModule> module) {
  // Both scenes are older than the module, so it hears of them here; later scenes reach it through
  // ActivateScene.
  module->OnSceneCreated(*persistent_);
  module->OnSceneCreated(*active_);
  modules_.push_back(std::move(module));
}

// ---- objects ------------------------------------------------------------------------------------

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
  return AddToActiveScene(std::make_unique<GameObject>(std::move(name)), parent);
}

GameObject* Engine::AddToActiveScene(std::unique_ptr<GameObject> object, GameObject* parent) {
  GameObject* go = parent ? parent->AddChild(std::move(object)) : active_->AddRoot(std::move(object));
  // Under an inactive parent the object stays asleep until NotifyActiveChanged wakes the tree.
  if (go->activeInHierarchy()) Wake(*go);
  return go;
}

// Moves the topmost ancestor, since scenes own trees by their root. ActivateScene empties the
// active scene alone, so a tree held by the persistent one survives the change.
void Engine::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  GameObject* root = object;
  while (root->parent()) root = root->parent();
  if (root->scene() == persistent_.get()) return;
  if (root != object) log::Warning("DontDestroyOnLoad works on root objects; keeping the whole tree of \"" + root->name + "\"");
  if (Scene* s = root->scene()) persistent_->AddRoot(s->RemoveRoot(root));
}

void Engine::ForEachObject(const std::function<void(GameObject&)>& visit) const {
  persistent_->ForEachObject(visit);
  active_->ForEachObject(visit);
}

GameObject* Engine::Find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    if (GameObject* g = persistent_->Find(nameOrPath)) return g;
    return active_->Find(nameOrPath);
  }
  // A plain name matches without regard to the active state, unlike the tag lookups below. The
  // visitor cannot end the walk, so `found` guards the first match.
  GameObject* found = nullptr;
  ForEachObject([&](GameObject& o) {
    if (!found && o.name == nameOrPath) found = &o;
  });
  return found;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  ForEachObject([&](GameObject& o) {
    if (!found && o.tag == tag && o.activeInHierarchy()) found = &o;
  });
  return found;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  ForEachObject([&](GameObject& o) {
    if (o.tag == tag && o.activeInHierarchy()) out.push_back(&o);
  });
  return out;
}

// The queue holds a Ref, so a target that dies earlier reads as null and a repeated request does
// no harm. The deadline is in game time: a delay of 2 asked for at time 5 falls due at 7, which
// takes longer in slow motion.
void Engine::Destroy(GameObject* object, float delaySeconds) {
  if (object) destroyQueue_.push_back({Ref<Object>(object), clock_.time + delaySeconds});
}
void Engine::Destroy(Component* component, float delaySeconds) {
  if (component) destroyQueue_.push_back({Ref<Object>(component), clock_.time + delaySeconds});
}

// The object is freed before this returns, so the caller must not touch it again.
void Engine::DestroyImmediate(GameObject* object) {
  if (object && !object->destroyed_) DestroyNow(*object);
}

// ---- lifecycle ----------------------------------------------------------------------------------

void Engine::SetLive(Component& c, bool live) {
  // Awake runs once, even for a disabled component, while OnEnable and OnDisable come in pairs.
  // Flags change before their callback, so a callback that toggles the component does not trigger
  // itself again.
  if (live) {
    if (!c.awoken_) {
      c.awoken_ = true;
      c.registryIndex_ = static_cast<int>(live_.size());
      live_.push_back(&c);
      Call(c, "Awake", [&] { c.Awake(); });
    }
    // Tested after Awake, which may have disabled the component or deactivated its object.
    // Enabling it repeatedly before Start queues duplicates, which RunStarts skips by `started_`.
    if (c.enabled_ && !c.onEnableCalled_ && !c.destroyed_ && c.owner_->activeInHierarchy()) {
      c.onEnableCalled_ = true;
      Call(c, "OnEnable", [&] { c.OnEnable(); });
      if (!c.started_) pendingStart_.push_back(&c);
    }
  } else if (c.onEnableCalled_) {
    c.onEnableCalled_ = false;
    Call(c, "OnDisable", [&] { c.OnDisable(); });
  }
}

void Engine::Wake(GameObject& object) {
  if (object.destroyed_) return;
  // Index loops: a callback may add components or children while we walk.
  for (size_t i = 0; i < object.components_.size(); ++i) {
    // An earlier callback may have deactivated the object; the remaining components must then stay
    // asleep.
    if (!object.activeInHierarchy()) return;
    SetLive(*object.components_[i], true);
  }
  for (size_t i = 0; i < object.children_.size(); ++i)
    if (object.children_[i]->activeSelf_) Wake(*object.children_[i]);
}

void Engine::Sleep(GameObject& object) {
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    // Deactivating an object ends its routines, whereas NotifyEnabledChanged leaves them running.
    StopRoutines(c);
    SetLive(c, false);
  }
  for (size_t i = 0; i < object.children_.size(); ++i)
    if (object.children_[i]->activeSelf_) Sleep(*object.children_[i]);
}

void Engine::NotifyAttached(Component& c) {
  if (c.owner_->activeInHierarchy()) SetLive(c, true);
}

void Engine::NotifyActiveChanged(GameObject& object) {
  // Switching an object on under an inactive parent takes the Sleep branch, which calls no
  // OnDisable because nothing there was enabled.
  if (object.activeInHierarchy()) Wake(object);
  else Sleep(object);
}

void Engine::NotifyEnabledChanged(Component& c) {
  if (!c.owner_->activeInHierarchy()) return;
  SetLive(c, c.enabled_);
}

void Engine::DestroyNow(Component& c) {
  if (c.destroyed_) return;
  StopRoutines(c);
  SetLive(c, false);
  // A component that never woke gets no OnDestroy.
  if (c.awoken_) Call(c, "OnDestroy", [&] { c.OnDestroy(); });
  c.destroyed_ = true;
  // Blanked rather than erased: a pass may be walking the list, and erasing would shift the other
  // components' indices.
  if (c.registryIndex_ >= 0) live_[c.registryIndex_] = nullptr;
}

void Engine::DestroyNow(GameObject& object) {
  if (object.destroyed_) return;
  // Marked first, so a callback that destroys this object again returns at the check above.
  object.destroyed_ = true;
  // Children go first; then this object's components; then the object leaves its parent.
  while (!object.children_.empty()) {
    // Each call detaches the child from `children_`, which is what lets the loop end.
    DestroyNow(*object.children_.back());
  }
  for (size_t i = 0; i < object.components_.size(); ++i) DestroyNow(*object.components_[i]);
  std::unique_ptr<GameObject> owned = object.DetachFromParent();
  // owned dies here, with its components
}

void Engine::ProcessDestroyQueue() {
  for (bool again = true; again;) {
    again = false;
    double now = clock_.time + kTimeEpsilon;
    for (size_t i = 0; i < destroyQueue_.size();) {
      if (destroyQueue_[i].time > now) {
        ++i;
        continue;
      }
      Object* target = destroyQueue_[i].target.get();
      // Removed before the destruction, because callbacks may push to the queue and move its
      // storage. `i` now stands at the following entry.
      destroyQueue_.erase(destroyQueue_.begin() + static_cast<long>(i));
      if (!target) continue;
      if (auto* go = dynamic_cast<GameObject*>(target)) {
        DestroyNow(*go);
      } else if (auto* c = dynamic_cast<Component*>(target)) {
        GameObject* owner = c->owner_;
        // This runs the callbacks but leaves the memory; erasing the owner's pointer below frees
        // the component. A GameObject is freed inside its own DestroyNow.
        DestroyNow(*c);
        auto& list = owner->components_;
        list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }), list.end());
      }
      again = true;  // destruction callbacks may have queued more
    }
  }
}

// Old objects die while their scene and the modules are still in place, and modules learn of the
// new scene before its objects wake, so Awake can use them. Resetting the time scale keeps a pause
// in the old scene from freezing the new one.
void Engine::ActivateScene(std::unique_ptr<Scene> scene, const std::function<void(Scene&)>& onLoaded) {
  while (active_->rootCount() > 0) DestroyNow(*active_->GetRoot(active_->rootCount() - 1));
  for (auto& m : modules_) m->OnSceneDestroyed(*active_);
  active_ = std::move(scene);
  Time::SetTimeScale(1);
  for (auto& m : modules_) m->OnSceneCreated(*active_);
  // The count is read on each turn, so roots created by an Awake are visited too; SetLive skips
  // what is already awake.
  for (size_t i = 0; i < active_->rootCount(); ++i)
    if (active_->GetRoot(i)->activeSelf_) Wake(*active_->GetRoot(i));
  if (onLoaded) onLoaded(*active_);
}

void Engine::LogCallbackError(Component& c, const char* what, const char* message) {
  log::Error(std::string(what) + " of " + c.TypeName() + " on \"" + c.gameObject().Path() + "\": " + message);
}

// ---- the frame ----------------------------------------------------------------------------------

template <class F>
void Engine::ForEachLive(F&& f) {
  // The count is taken once, so components woken during a pass wait for the next one. Indices stay
  // valid when a callback makes the vector grow.
  size_t n = live_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = live_[i];
    if (c && c->started_ && c->isActiveAndEnabled()) f(*c);
  }
}

void Engine::RunStarts() {
  while (!pendingStart_.empty()) {
    std::vector<Ref<Component>> batch;
    // Swapping lets a Start queue further components without disturbing this loop; the outer loop
    // then starts them in the same call.
    batch.swap(pendingStart_);
    for (auto& ref : batch) {
      Component* c = ref.get();
      // A component disabled since it was queued is dropped here, and its next OnEnable queues it
      // again.
      if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
      // Set before the call, so a Start that throws is not retried.
      c->started_ = true;
      Call(*c, "Start", [&] { c->Start(); });
    }
  }
}

void Engine::RunFixedSteps() {
  auto& k = clock_;
  // Backlog beyond the cap is dropped: after a 2 s hitch at scale 1, about 0.333 s of steps run
  // and fixed time falls behind game time.
  fixedAccumulator_ = std::min(fixedAccumulator_ + k.deltaTime, kMaxFixedBacklog);
  const double step = Time::kFixedDeltaTime;
  while (fixedAccumulator_ + kTimeEpsilon >= step) {
    fixedAccumulator_ -= step;
    k.inFixedStep = true;
    k.fixedTime += step;
    ForEachLive([&](Component& c) { Call(c, "FixedUpdate", [&] { c.FixedUpdate(); }); });
    for (auto& m : modules_) m->FixedStep(static_cast<float>(step));
    k.inFixedStep = false;
    // Components created during a step are started now, so they take part in the next step.
    RunStarts();
  }
}

void Engine::RunFrame(double realDeltaSeconds) {
  auto& k = clock_;
  ++k.frame;
  k.unscaledDeltaTime = realDeltaSeconds;
  // At scale 0.5 a frame of 0.02 s adds 0.01 to game time and 0.02 to unscaled time.
  k.deltaTime = realDeltaSeconds * k.timeScale;
  k.unscaledTime += realDeltaSeconds;
  k.realtime += realDeltaSeconds;
  k.time += k.deltaTime;

  input_->BeginFrame();
  if (inputSampler) inputSampler(*input_);
  for (auto& m : modules_) m->BeginFrame();
  scenes_->Tick();

  RunStarts();
  RunFixedSteps();
  RunStarts();
  ForEachLive([&](Component& c) { Call(c, "Update", [&] { c.Update(); }); });
  RunRoutines(false);
  ForEachLive([&](Component& c) { Call(c, "LateUpdate", [&] { c.LateUpdate(); }); });
  for (auto& m : modules_) m->Render();
  RunRoutines(true);
  ProcessDestroyQueue();
  // Changing scenes destroys the objects that the passes above call into, so it waits until those
  // passes are over.
  scenes_->ApplyPending();
  // No pass is walking the list now. Indices must be renumbered straight after, or DestroyNow
  // would blank the wrong slot: [A, null, C] becomes [A, C] and C moves from 2 to 1.
  std::erase(live_, nullptr);
  for (size_t i = 0; i < live_.size(); ++i) live_[i]->registryIndex_ = static_cast<int>(i);
  prefs_->FlushLogged();
  // With WNOHANG, waitpid gives 0 while the child runs; its pid or -1 drops the entry.
  std::erase_if(children_, [](int pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
  for (auto& m : modules_) m->EndFrame();
}

// ---- routines -----------------------------------------------------------------------------------

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
  // Release takes the coroutine out of the Routine, so this function must now destroy it or
  // register it.
  Routine::Handle h = routine.Release();
  if (!h) return {};
  if (!owner.gameObject().activeInHierarchy() || owner.destroyed_) {
    log::Warning("routine not started: \"" + owner.gameObject().Path() + "\" is inactive");
    h.destroy();
    return {};
  }
  std::shared_ptr<RoutineState> state = h.promise().state;
  state->coroutine = h;
  state->owner = &owner;
  // The token expires with the owner, so RunRoutines can detect a dead owner without following the
  // raw pointer.
  state->ownerLife = owner.LifeToken();
  // Registered before the first resume, so a stop request from the routine's own body finds it.
  routines_.push_back(state);
  ResumeRoutine(state);
  return RoutineHandle(state);
}

void Engine::AdoptRoutine(std::shared_ptr<RoutineState> state) { routines_.push_back(std::move(state)); }

void Engine::ResumeRoutine(const std::shared_ptr<RoutineState>& state) {
  if (state->done || state->running || !state->coroutine) return;
  state->running = true;
  // Cleared beforehand, because the body records its next wait while it runs.
  state->wait = WaitKind::None;
  state->child.reset();
  state->coroutine.resume();
  state->running = false;
  // A routine stopped from within its own body is just marked done, since a running coroutine may
  // not be destroyed; its frame is released here, once control is back.
  if (state->done && state->coroutine) {
    state->coroutine.destroy();
    state->coroutine = nullptr;
  }
}

void Engine::StopRoutines(Component& owner) {
  for (auto& r : routines_) {
    if (r->owner != &owner || r->done) continue;
    // The entry stays in the list, which RunRoutines may be walking; the erase at the end of that
    // function removes it.
    r->done = true;
    if (!r->running && r->coroutine) {
      r->coroutine.destroy();
      r->coroutine = nullptr;
    }
  }
}

bool Engine::WaitOver(const RoutineState& s, bool endOfFrame) const {
  const auto& k = clock_;
  // Keeps timed waits from ending in the frame that began them: a 0 s wait begun in frame 10 ends
  // in frame 11 at the earliest.
  bool laterFrame = k.frame > s.waitFrame;
  switch (s.wait) {
    case WaitKind::None: return false;
    case WaitKind::Routine: return !s.child || s.child->done;
    // Here `deadline` is a flag set by Suspend. A wait begun during Update of frame 10 carries 1
    // and ends in that frame's closing pass; one begun in that pass carries 0 and ends in frame
    // 11.
    case WaitKind::EndOfFrame: return endOfFrame && (laterFrame || s.deadline != 0);
    case WaitKind::NextFrame: return !endOfFrame && laterFrame;
    case WaitKind::GameSeconds: return !endOfFrame && laterFrame && k.time + kTimeEpsilon >= s.deadline;
    case WaitKind::RealSeconds: return !endOfFrame && laterFrame && k.unscaledTime + kTimeEpsilon >= s.deadline;
    case WaitKind::Condition: {
      if (endOfFrame || !laterFrame || !s.condition) return false;
      try {
        return s.condition();
      } catch (const std::exception& e) {
        // A condition that throws counts as unmet, so it is asked again next frame.
        log::Error(std::string("routine condition failed: ") + e.what());
        return false;
      }
    }
  }
  return false;
}

void Engine::RunRoutines(bool endOfFrame) {
  atEndOfFrame_ = endOfFrame;
  // A routine that finishes can release a parent waiting on it; later passes resume those parents
  // in the same frame.
  for (int pass = 0; pass < 64; ++pass) {
    bool finishedAny = false;
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
      // Copied, because resuming may append to `routines_` and move its storage.
      std::shared_ptr<RoutineState> s = routines_[i];
      if (s->done || s->running) continue;
      if (s->ownerLife.expired()) {
        s->done = true;
        continue;
      }
      if (!WaitOver(*s, endOfFrame)) continue;
      ResumeRoutine(s);
      finishedAny |= s->done;
    }
    if (!finishedAny) break;
  }
  atEndOfFrame_ = false;
  std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) {
    if (!s->done || s->running) return false;
    // A frame can still be held here when the owner expired, since that branch just marks the
    // routine done.
    if (s->coroutine) {
      s->coroutine.destroy();
      s->coroutine = nullptr;
    }
    return true;
  });
}

// ---- routine plumbing that needs the engine ------------------------------------------------------

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

// Awaiting a routine registers it as a separate entry and runs it to its first wait. Returning
// false resumes the parent at once; true leaves it suspended until WaitOver sees the child done.
bool Routine::await_suspend(Handle parent) {
  Handle child = Release();
  auto& parentState = parent.promise().state;
  Component* owner = parentState->owner;
  if (!owner) {
    child.destroy();
    return false;
  }
  std::shared_ptr<RoutineState> state = child.promise().state;
  state->coroutine = child;
  // Sharing the parent's owner and token means StopRoutines on that component ends both.
  state->owner = owner;
  state->ownerLife = parentState->ownerLife;
  Engine& e = Engine::Get();
  e.AdoptRoutine(state);
  e.ResumeRoutine(state);
  if (state->done) return false;  // finished at once: carry on without suspending
  parentState->wait = WaitKind::Routine;
  parentState->child = state;
  parentState->waitFrame = e.clock().frame;
  return true;
}

void RoutineHandle::await_suspend(Routine::Handle parent) const {
  auto& ps = parent.promise().state;
  ps->wait = WaitKind::Routine;
  // An empty handle stores a null child, which WaitOver treats as finished.
  ps->child = state_;
  ps->waitFrame = Engine::Get().clock().frame;
}

void RoutineHandle::Stop() {
  if (!state_ || state_->done) return;
  state_->done = true;
  if (!state_->running && state_->coroutine) {
    state_->coroutine.destroy();
    state_->coroutine = nullptr;
  }
}

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrows the exception in flight to learn its type. It is swallowed after logging, and the
    // coroutine goes on to its final suspend as if it had returned.
    throw;
  } catch (const std::exception& e) {
    log::Error(std::string("routine stopped by an error: ") + e.what());
  } catch (...) {
    log::Error("routine stopped by an error");
  }
}

namespace detail {
void Suspend(Routine::Handle h, WaitKind kind, double deadline) {
  auto& s = h.promise().state;
  s->wait = kind;
  s->deadline = deadline;
  Engine& engine = Engine::Get();
  s->waitFrame = engine.clock().frame;
  if (kind == WaitKind::EndOfFrame) s->deadline = engine.runningEndOfFrameRoutines() ? 0 : 1;  // 1: may run this frame
}
double GameTime() { return Engine::Get().clock().time; }
// The same clock that WaitOver checks for RealSeconds; it keeps advancing while the time scale is
// 0.
double RealTime() { return Engine::Get().clock().unscaledTime; }
}  // namespace detail

}  // namespace engine
