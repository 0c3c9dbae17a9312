/*
 * Turns scene requests into engine activations, using a build list read from JSON whose positions
 * serve as build indices. A synchronous request is only noted in pendingSync_, while a background
 * one becomes an AsyncOperation whose build job waits in async_. Tick advances one of those jobs
 * per call, and ApplyPending later hands built scenes to the engine, the pending synchronous one
 * first. Both routes pass NotifyLoaded as the callback that runs the scene-loaded listeners.
 * LoadBuildList has to run before scenes can be found by index or name.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

namespace engine {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}
SceneManager::~SceneManager() = default;

Status SceneManager::LoadBuildList(const std::string& contentPath) {
  auto full = files::ContentPath(contentPath);
  if (!full) return full.status();
  auto text = files::ReadFile(full.value());
  if (!text) return Status::Error(contentPath + ": cannot be read");
  auto parsed = jsontext::Parse(text.value());
  if (!parsed) return Status::Error(contentPath + ": " + parsed.error());
  nlohmann::json& doc = parsed.value();
  // The order of these tests matters: operator[] with a string key throws on a JSON array, and on
  // a missing key it would insert a null.
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
    return Status::Error(contentPath + ": expected {\"scenes\": [paths]}");
  buildList_.clear();
  for (auto& p : doc["scenes"]) {
    if (!p.is_string()) return Status::Error(contentPath + ": field \"scenes\": expected scene paths");
    std::string path = p.get<std::string>();
    // stem() drops the folder and the last extension, so "scenes/boot.json" is named "boot".
    buildList_.push_back({path, std::filesystem::path(path).stem().string()});
  }
  return Status::Ok();
}

// An empty result doubles as the "no such scene" test in the load methods, so they index
// buildList_ only after it passes.
std::string SceneManager::NameOf(int buildIndex) const {
  return buildIndex >= 0 && buildIndex < sceneCountInBuildSettings() ? buildList_[buildIndex].name : "";
}

// The first match wins: if indices 1 and 4 share a file name in different folders, the name finds
// 1, and 4 is reachable only by index.
int SceneManager::BuildIndexOf(const std::string& name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i].name == name) return static_cast<int>(i);
  return -1;
}

Scene& SceneManager::GetActiveScene() const { return engine_.activeScene(); }

void SceneManager::LoadScene(int buildIndex) {
  if (NameOf(buildIndex).empty()) {
    log::Warning("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded because it is not in the build list");
    return;
  }
  // One slot, not a queue: a second request before ApplyPending replaces the first.
  pendingSync_ = buildIndex;
}

void SceneManager::LoadSceneThrough(int through, int target) {
  onwardTarget_ = target;
  LoadScene(through);
}

int SceneManager::TakeOnwardTarget() { return std::exchange(onwardTarget_, -1); }

void SceneManager::LoadScene(const std::string& name) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    log::Warning("Scene '" + name + "' couldn't be loaded because it is not in the build list");
    return;
  }
  LoadScene(index);
}

Status SceneManager::LoadSceneNow(int buildIndex) {
  if (NameOf(buildIndex).empty()) return Status::Error("no scene with build index " + std::to_string(buildIndex));
  auto built = BuildScene(buildList_[buildIndex].path, buildList_[buildIndex].name, buildIndex);
  // A failed build returns before ActivateScene, so the current scene stays active.
  if (!built) return built.status();
  engine_.ActivateScene(std::move(built.value()), [this](Scene& s) { NotifyLoaded(s); });
  return Status::Ok();
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncOperation>();
  if (NameOf(buildIndex).empty()) {
    op->error = "Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded because it is not in the build list";
    log::Warning(op->error);
    // This operation is done from the start and never enters async_, whose entries must own a job
    // because Tick calls it unchecked.
    op->isDone = true;
    return op;
  }
  op->buildIndex = buildIndex;
  op->job = std::make_unique<SceneBuildJob>(buildList_[buildIndex].path, buildList_[buildIndex].name, buildIndex);
  op->order = asyncCounter_++;
  async_.push_back(op);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  // An unknown name arrives as -1, so the caller still gets a finished operation carrying an
  // error, not a null pointer.
  return LoadSceneAsync(BuildIndexOf(name));
}

void SceneManager::AddSceneLoaded(Component* owner, Listener listener) {
  // hasOwner records whether an owner was given, since an empty Ref alone could not tell a
  // listener without an owner from one whose owner has died.
  listeners_.push_back({Ref<Component>(owner), owner != nullptr, std::move(listener)});
}

void SceneManager::RemoveSceneLoaded(Component* owner) {
  std::erase_if(listeners_, [&](const ListenerEntry& e) { return e.hasOwner && e.owner.get() == owner; });
}

void SceneManager::NotifyLoaded(Scene& scene) {
  std::erase_if(listeners_, [](const ListenerEntry& e) { return e.hasOwner && !e.owner; });
  // Listeners may add or remove listeners while running; iterating over a copy keeps the loop
  // valid, and additions wait for the next scene.
  auto snapshot = listeners_;
  for (auto& e : snapshot) {
    // Checked again because an earlier listener in this round may have destroyed this owner.
    if (e.hasOwner && !e.owner) continue;
    try {
      e.listener(scene);
    } catch (const std::exception& ex) {
      log::Error(std::string("scene-loaded listener failed: ") + ex.what());
    }
  }
}

void SceneManager::Tick() {
  // Steps of the highest-priority unfinished load (ties: first asked, first served), up to
  // kLoadStepsPerFrame per frame: one step per frame made a level of forty objects take forty
  // frames (0.7 s at 60 frames per second). A count, not a time budget, keeps runs repeatable.
  constexpr int kLoadStepsPerFrame = 16;
  std::shared_ptr<AsyncOperation> next;
  for (auto& op : async_) {
    if (op->job->finished()) continue;
    // With priorities 0, 5, 5 the second entry is chosen; the strict comparison keeps the third
    // from replacing it.
    if (!next || op->priority > next->priority) next = op;
  }
  if (next) {
    for (int i = 0; i < kLoadStepsPerFrame && !next->job->Step(); ++i) {
    }
    // A half-built scene reads 0.45 and a complete one 0.9; the last tenth is set by ApplyPending
    // on activation.
    next->progress = std::min(0.9f, next->job->progress() * 0.9f);
    if (next->job->finished() && !next->job->error().ok()) {
      next->error = next->job->error().message();
      next->isDone = true;
    }
  }
}

void SceneManager::ApplyPending() {
  if (pendingSync_ >= 0) {
    // The slot is emptied before loading, so a request made during the load survives until the
    // next ApplyPending.
    int index = std::exchange(pendingSync_, -1);
    if (Status s = LoadSceneNow(index); !s) log::Error(s.message());
  }
  // Finished loads activate in the order they were asked for, once allowed.
  std::sort(async_.begin(), async_.end(), [](auto& a, auto& b) { return a->order < b->order; });
  // A failed load has nothing to hold back: it leaves at once, whatever its activation says.
  std::erase_if(async_, [](const std::shared_ptr<AsyncOperation>& op) {
    if (op->error.empty()) return false;
    log::Error(op->error);
    return true;
  });
  // Only the front is examined: an unfinished or held-back load also blocks later ones that are
  // ready.
  while (!async_.empty() && async_.front()->job->finished()) {
    auto op = async_.front();
    if (!op->allowSceneActivation) break;
    async_.erase(async_.begin());
    auto built = op->job->TakeResult();
    // Set before ActivateScene, so code run by the activation already sees the load as done.
    op->progress = 1;
    op->isDone = true;
    if (!built) {
      log::Error(built.error());
      continue;
    }
    engine_.ActivateScene(std::move(built.value()), [this](Scene& s) { NotifyLoaded(s); });
  }
}

}  // namespace engine
