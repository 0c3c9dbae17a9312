#pragma once
// Builds scenes and prefab trees from their JSON files, with one clear message on bad input.
#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/core/Scene.h"

namespace engine {

// Builds a scene in steps, so a background load can spread the work over frames.
class SceneBuildJob {
 public:
  SceneBuildJob(std::string contentPath, std::string name, int buildIndex);
  ~SceneBuildJob();
  // Does one bounded piece of work; returns true once finished (successfully or not).
  bool Step();
  bool finished() const;
  // 0..1 of the work done so far.
  float progress() const;
  // The built scene (objects not yet awake), or the error.
  Result<std::unique_ptr<Scene>> TakeResult();
  // Why the build failed, once finished; ok while running or after success.
  const Status& error() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Builds a whole scene at once.
Result<std::unique_ptr<Scene>> BuildScene(const std::string& contentPath, const std::string& name,
                                          int buildIndex);

// Builds one detached object tree from a prefab (objects not yet in any scene, not awake).
Result<std::unique_ptr<GameObject>> BuildPrefabTree(const class Prefab& prefab);

}  // namespace engine
