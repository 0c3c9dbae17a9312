#pragma once
// A headless engine with every module, a fresh data folder, and a small level scene built in code:
// the level controller (which brings the real hub) with its bounds, and helpers to add bodies,
// triggers and components whose editor values are set before they wake.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tests/game/GameTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Prefab.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"
#include "game/level/AreaBounds.h"
#include "game/level/LevelManager.h"
#include "game/progress/LevelsManager.h"

namespace leveltest {

class DataDir : public gametest::TempFolder {
 public:
  DataDir() : TempFolder("pellavia-level") {}
};

inline engine::Prefab LoadPrefab(const std::string& path) {
  auto p = engine::Prefab::Load(path);
  EXPECT_TRUE(p.ok()) << path << ": " << (p.ok() ? "" : p.error());
  return p.ok() ? p.value() : engine::Prefab();
}

class LevelWorld {
 public:
  explicit LevelWorld(const std::string& dataDir) {
    engine::EngineOptions o;
    o.dataDir = dataDir;
    engine = gametest::HeadlessGame(o);
  }

  // A fresh, empty level scene (the first level's name and build index). Nothing listens for its
  // loading: the level controller alone connects it to the hub.
  void NewScene() {
    engine->ActivateScene(std::make_unique<engine::Scene>("level_1", 3), [](engine::Scene&) {});
  }

  // An object whose components are added and set up by `build` before the object wakes.
  engine::GameObject* Object(const std::string& name, engine::Vector2 at,
                             const std::function<void(engine::GameObject&)>& build, const std::string& tag = "Untagged",
                             int layer = 0, engine::GameObject* parent = nullptr) {
    engine::GameObject* o = engine->CreateObject(name, parent);
    o->SetActive(false);
    o->tag = tag;
    o->layer = layer;
    o->transform.SetPosition(engine::Vector3(at.x, at.y, 0));
    if (build) build(*o);
    o->SetActive(true);
    return o;
  }

  // The level controller with its bounds and the content's hub (the drop icon is the default one).
  LevelManager* MakeLevel(engine::Vector2 boundsMin = {-100, -100}, engine::Vector2 boundsMax = {100, 100},
                      bool finalLevel = false) {
    engine::Prefab hub = LoadPrefab("prefabs/Hub.json");
    Object("LevelManager", {0, 0}, [&](engine::GameObject& o) {
      auto* bounds = o.AddComponent<AreaBounds>();
      bounds->Min = boundsMin;
      bounds->Max = boundsMax;
      bounds->RelativeToObject = false;
      auto* lm = o.AddComponent<LevelManager>();
      lm->GameManagerPrefab = hub;
      lm->FinalLevel = finalLevel;
    }, "LevelManager");
    EXPECT_TRUE(FramesUntil([&] { return level() && level()->setUpDone; }));
    return level();
  }

  // A dynamic body with a circle collider; gravity off unless asked for.
  engine::GameObject* Body(const std::string& name, engine::Vector2 at, const std::string& tag, int layer,
                           engine::Vector2 velocity = {}, float gravityScale = 0, float radius = 0.5f) {
    return Object(name, at, [&](engine::GameObject& o) {
      auto* rb = o.AddComponent<engine::Rigidbody2D>();
      rb->SetGravityScale(gravityScale);
      rb->SetVelocity(velocity);
      o.AddComponent<engine::CircleCollider2D>()->SetRadius(radius);
    }, tag, layer);
  }

  void Frames(int n = 1) { gametest::RunFrames(*engine, n); }
  template <class F>
  bool FramesUntil(F&& done, int limit = 600) {
    return gametest::RunFramesUntil(*engine, std::forward<F>(done), limit);
  }
  // Runs frames until `seconds` more of game time have passed.
  void GameSeconds(float seconds) {
    float end = engine::Time::time() + seconds;
    FramesUntil([&] { return engine::Time::time() >= end - 1e-4f; }, 100000);
  }

  GameManager* hub() const { return GameManager::gm.get(); }
  LevelManager* level() const { return hub() ? hub()->_lm.get() : nullptr; }
  Level& record() const { return hub()->_lms->AllLevels[hub()->CurrentLevel]; }
  engine::GameObject* Completed(const std::string& path) const { return hub()->CompletedCanvas->Find(path); }

  std::unique_ptr<engine::Engine> engine;
};

}  // namespace leveltest
