#pragma once
// The real game content on a headless engine with every module installed, a fresh data folder, and
// helpers to draw with the pointer in world units.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/GameTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"
#include "game/drawing/Drawing.h"
#include "game/level/AreaBounds.h"
#include "game/level/LevelManager.h"

namespace gametest {

using DataDir = TempFolder;

class GameWorld {
 public:
  explicit GameWorld(const std::string& dataDir) {
    engine::EngineOptions o;
    o.dataDir = dataDir;
    engine = HeadlessGame(o);
    engine->inputSampler = [this](engine::Input& in) {
      for (auto& event : pending_) event(in);
      pending_.clear();
    };
  }

  // Input for the next frame: fed after the frame's input reset, like window events.
  void Feed(std::function<void(engine::Input&)> event) { pending_.push_back(std::move(event)); }

  void Frames(int n = 1) { RunFrames(*engine, n); }
  template <class F>
  bool FramesUntil(F&& done, int limit = 600) {
    return RunFramesUntil(*engine, std::forward<F>(done), limit);
  }
  // Loads a level scene directly and waits for its set-up.
  void EnterLevel(int buildIndex) {
    ASSERT_TRUE(engine->scenes().LoadSceneNow(buildIndex).ok());
    ASSERT_TRUE(FramesUntil([&] { return level() && level()->setUpDone; }));
  }

  GameManager* hub() const { return GameManager::gm.get(); }
  LevelManager* level() const { return hub() ? hub()->_lm.get() : nullptr; }
  Drawing* drawing() const { return level() ? level()->Drawing.get() : nullptr; }

  engine::Vector2 ToScreen(engine::Vector2 world) const {
    engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(engine::Vector3(world.x, world.y, 0));
    return {s.x, s.y};
  }
  void Down(engine::Vector2 world) {
    engine::Vector2 s = ToScreen(world);
    Feed([s](engine::Input& in) { in.PointerDown(s); });
    Frames();
  }
  void Move(engine::Vector2 world) {
    engine::Vector2 s = ToScreen(world);
    Feed([s](engine::Input& in) { in.PointerMove(s); });
    Frames();
  }
  void Up(engine::Vector2 world) {
    engine::Vector2 s = ToScreen(world);
    Feed([s](engine::Input& in) { in.PointerUp(s); });
    Frames();
  }
  // A whole stroke through the points, one frame per point, then released at the last.
  void Stroke(const std::vector<engine::Vector2>& points) {
    Down(points.front());
    for (size_t i = 1; i < points.size(); ++i) Move(points[i]);
    Up(points.back());
  }
  // A straight stroke from `from`, `steps` Gaps long along +x, one Gap per frame: costs `steps`.
  void StraightStroke(engine::Vector2 from, int steps) {
    float gap = drawing()->Gap;
    std::vector<engine::Vector2> pts;
    for (int i = 0; i <= steps; ++i) pts.push_back({from.x + gap * (i + 0.01f * (i > 0)), from.y});
    Stroke(pts);
  }

  // A point from which a straight stroke `length` world units to the right stays clear of the spawn
  // zone and of the interface, searched from the middle of the screen outwards.
  engine::Vector2 FreeSpot(float length) const {
    engine::Camera* cam = engine::Camera::main();
    auto& ui = *engine->GetModule<engine::UiSystem>();
    for (float dy : {0.0f, -0.1f, 0.1f, -0.2f, 0.2f})
      for (float dx : {0.3f, 0.2f, 0.4f, 0.1f}) {
        engine::Vector3 w = cam->ViewportToWorldPoint(engine::Vector3(dx, 0.5f + dy, 0));
        bool clear = true;
        for (float t = 0; t <= length + 1e-3f && clear; t += 0.1f) {
          engine::Vector2 p{w.x + t, w.y};
          clear = !ui.IsOverInterface(ToScreen(p)) && !(drawing()->SpawnBounds && drawing()->SpawnBounds->CheckIfInBounds(p));
        }
        if (clear) return {w.x, w.y};
      }
    ADD_FAILURE() << "no free spot to draw on";
    return {};
  }

  std::unique_ptr<engine::Engine> engine;

 private:
  std::vector<std::function<void(engine::Input&)>> pending_;
};

}  // namespace gametest
