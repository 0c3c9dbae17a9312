/*
 * Gives the interface tests a world they step by hand. The constructor sets the display, creates
 * the engine and installs the interface; tests then build objects with MakeCanvas and Box and hand
 * input events to Frame, which stores them and runs one engine step. During that step the input
 * sampler replays the stored events in order and empties the list, so each event is fed once.
 */
#pragma once
// An engine with the interface system and no renderer, a screen of a chosen size, and scripted
// pointer input fed between frames.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/app/Display.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine::testkit {

class UiWorld {
 public:
  explicit UiWorld(int width = 1920, int height = 1080) {
    // The display is shared by the whole process, so it is reset first; otherwise values set by an
    // earlier test would carry over.
    app::CurrentDisplay() = app::Display{};
    app::CurrentDisplay().width = width;
    app::CurrentDisplay().height = height;
    engine = std::make_unique<Engine>();
    ui = &UiSystem::Install(*engine);
    // The sampler holds the this pointer, so the world must stay at one address while its engine
    // runs.
    engine->inputSampler = [this](Input& in) {
      for (auto& e : pending_) e(in);
      pending_.clear();
    };
  }

  GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    GameObject* go = engine->CreateObject(name);
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return go;
  }
  // A rectangle placed by its lower-left corner in the parent's units (anchored at the lower left).
  static RectTransform* Place(GameObject* go, Vector2 lowerLeft, Vector2 size) {
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt) rt = go->AddComponent<RectTransform>();
    // With both anchors on one point, sizeDelta is the size itself and not a difference from the
    // parent's; with the pivot at the corner, anchoredPosition is the lower-left corner.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = lowerLeft;
    rt->sizeDelta = size;
    return rt;
  }
  GameObject* Box(GameObject* parent, const std::string& name, Vector2 lowerLeft, Vector2 size, bool image = true) {
    GameObject* go = engine->CreateObject(name, parent);
    Place(go, lowerLeft, size);
    if (image) go->AddComponent<Image>();
    return go;
  }

  void Frame(std::vector<std::function<void(Input&)>> events = {}) {
    pending_ = std::move(events);
    engine->RunFrame(1.0 / 60.0);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Positions are screen pixels with y down, unlike Place: on a 1080-high screen at scale 1, a box
  // at units y 0..100 is hit at y 980..1080.
  static std::function<void(Input&)> Down(float x, float y) { return [=](Input& in) { in.PointerDown({x, y}); }; }
  static std::function<void(Input&)> Move(float x, float y) { return [=](Input& in) { in.PointerMove({x, y}); }; }
  static std::function<void(Input&)> Up(float x, float y) { return [=](Input& in) { in.PointerUp({x, y}); }; }

  std::unique_ptr<Engine> engine;
  UiSystem* ui = nullptr;

 private:
  std::vector<std::function<void(Input&)>> pending_;
};

inline void ExpectRect(const RectF& r, float x, float y, float w, float h, float tolerance = 0.01f) {
  EXPECT_NEAR(r.x, x, tolerance);
  EXPECT_NEAR(r.y, y, tolerance);
  EXPECT_NEAR(r.w, w, tolerance);
  EXPECT_NEAR(r.h, h, tolerance);
}

}  // namespace engine::testkit
