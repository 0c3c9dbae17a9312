#pragma once
// A headless game on a content folder of its own: the real content (hub, rider template, sprites,
// catalogues) linked in, and one level scene written by the test, so each test chooses the ground the
// rider meets.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/GameTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"
#include "game/level/LevelManager.h"
#include "game/rider/Movement.h"

namespace ridertest {

namespace fs = std::filesystem;

// Ground pieces of the test level, in world units.
struct Box {
  float x, y, w, h, rotation = 0;
  const char* layer = "Collidable";
};
// A drawn stroke: a band of the given width along the points (layer "Line").
struct Stroke {
  std::vector<engine::Vector2> points;
  float width = 0.4f;
};

struct LevelSpec {
  engine::Vector2 spawn{0, 1};
  std::vector<Box> boxes;
  std::vector<Stroke> strokes;
  bool withPrefab = true;
  // A Drawing with this stroke width (and Gap 0.5), for lines drawn with the pointer; 0: none.
  float drawingWidth = 0;
};

inline std::string Num(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

inline std::string StrokeObject(const Stroke& s, int n) {
  // A drawn line's band: both sides offset by half the width, end caps square (as a drawn line's
  // ends that do not rest on ground).
  std::vector<engine::Vector2> left, right;
  size_t N = s.points.size();
  for (size_t k = 0; k < N; ++k) {
    engine::Vector2 d = k + 1 < N ? s.points[k + 1] - s.points[k] : s.points[k] - s.points[k - 1];
    if (k > 0 && k + 1 < N) d = s.points[k + 1] - s.points[k - 1];
    engine::Vector2 nrm = engine::Vector2{-d.y, d.x}.Normalized() * (s.width * 0.5f);
    left.push_back(s.points[k] + nrm);
    right.push_back(s.points[k] - nrm);
  }
  std::string path;
  for (size_t k = 0; k < N; ++k) path += "[" + Num(right[k].x) + "," + Num(right[k].y) + "],";
  for (size_t k = N; k-- > 0;) path += "[" + Num(left[k].x) + "," + Num(left[k].y) + "]" + (k ? "," : "");
  return R"({"name": "Line)" + std::to_string(n) + R"(/", "tag": "Drawing", "layer": "Line", "components": [)"
         R"({"type": "PolygonCollider2D", "points": [)" + path + "]}]}";
}

inline std::string LevelScene(const LevelSpec& layout) {
  std::string objects =
      R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -10], "components": [{"type": "Camera", "orthographicSize": 15}]},)"
      R"({"name": "OverlayCanvas", "components": [{"type": "Canvas", "sortingOrder": 5}]},)"
      R"({"name": "SpawnPoint", "position": [)" + Num(layout.spawn.x) + "," + Num(layout.spawn.y) + R"(]},)"
      R"({"name": "LevelManager", "tag": "LevelManager", "components": [{"type": "LevelManager", "GameManagerPrefab": "prefabs/Hub.json")" +
      std::string(layout.withPrefab ? R"(, "PlayerPrefab": "prefabs/PlayerHolder.json")" : "") +
      R"(}, {"type": "AreaBounds", "Min": [-1000, -200], "Max": [3000, 1000], "RelativeToObject": false}]})";
  int n = 0;
  for (const Box& b : layout.boxes)
    objects += R"(,{"name": "Ground)" + std::to_string(n++) + R"(", "layer": ")" + b.layer + R"(", "position": [)" + Num(b.x) + "," +
               Num(b.y) + R"(], "rotation": )" + Num(b.rotation) +
               R"(, "components": [{"type": "Rigidbody2D", "bodyType": "Static"}, {"type": "BoxCollider2D", "size": [)" + Num(b.w) + "," +
               Num(b.h) + "]}]}";
  n = 0;
  for (const Stroke& s : layout.strokes) objects += "," + StrokeObject(s, n++);
  if (layout.drawingWidth > 0)
    objects += R"(,{"name": "Drawing", "tag": "Drawing", "components": [{"type": "Drawing", "Gap": 0.5, "Width": )" +
               Num(layout.drawingWidth) + "}]}";
  return R"({"objects": [)" + objects + "]}";
}

// A content folder: the real content linked in, the build list and the level scene written here.
class ContentDir {
 public:
  explicit ContentDir(const LevelSpec& layout) {
    std::string tmpl = (fs::temp_directory_path() / "pellavia-rider-XXXXXX").string();
    path = mkdtemp(tmpl.data());
    fs::path real = PELLAVIA_SOURCE_CONTENT_DIR;
    for (const auto& entry : fs::directory_iterator(real)) {
      std::string name = entry.path().filename().string();
      if (name == "scenes" || name == "build.json") continue;
      fs::create_symlink(entry.path(), fs::path(path) / name);
    }
    fs::create_directories(fs::path(path) / "scenes");
    std::ofstream(fs::path(path) / "build.json") << R"({"scenes": ["scenes/level_1.json"]})";
    std::ofstream(fs::path(path) / "scenes" / "level_1.json") << LevelScene(layout);
  }
  ~ContentDir() { fs::remove_all(path); }
  std::string path;
};

class DataDir : public gametest::TempFolder {
 public:
  DataDir() : TempFolder("pellavia-rider-data") {}
};

// The level loaded and set up, the rider spawned and waiting in the drawing phase.
class RiderWorld {
 public:
  explicit RiderWorld(const LevelSpec& layout) : content(layout) {
    engine::EngineOptions o;
    o.dataDir = data.path;
    o.contentDir = content.path;
    engine = gametest::HeadlessGame(o);
    engine->inputSampler = [this](engine::Input& in) {
      for (auto& event : pending_) event(in);
      pending_.clear();
    };
    EXPECT_TRUE(engine->scenes().LoadSceneNow(0).ok());
    for (int i = 0; i < 10 && !(level() && level()->setUpDone); ++i) Frames();
    EXPECT_TRUE(level() && level()->setUpDone);
    Frames(2);  // the rider, spawned at the end of the set-up frame, starts
  }

  void Frames(int n = 1) { gametest::RunFrames(*engine, n); }
  GameManager* hub() const { return GameManager::gm.get(); }
  LevelManager* level() const { return hub() ? hub()->_lm.get() : nullptr; }
  Movement* rider() const { return hub() ? hub()->_m.get() : nullptr; }
  engine::GameObject* part(const char* name) const {
    return level() && level()->Character ? level()->Character->FindChild(name) : nullptr;
  }
  void Play() { hub()->_lui->Play(); }

  // A stroke drawn as a finger would: pressed at `from`, dragged to `to` in one frame, lifted.
  void DrawLine(engine::Vector2 from, engine::Vector2 to) {
    Pointer(from, &engine::Input::PointerDown);
    Pointer(to, &engine::Input::PointerMove);
    Pointer(to, &engine::Input::PointerUp);
  }

  DataDir data;
  ContentDir content;
  std::unique_ptr<engine::Engine> engine;

 private:
  void Pointer(engine::Vector2 world, void (engine::Input::*event)(engine::Vector2)) {
    engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(engine::Vector3(world.x, world.y, 0));
    pending_.push_back([s, event](engine::Input& in) { (in.*event)({s.x, s.y}); });
    Frames();
  }
  std::vector<std::function<void(engine::Input&)>> pending_;
};

// Ten rider parts, as the template names them.
inline constexpr const char* kParts[] = {"pTORSO",   "pHead",       "pTopArm1", "pBottomArm1", "pTopArm2",
                                         "pBottomArm2", "pTopLeg1", "pBottomLeg1", "pTopLeg2", "pBottomLeg2"};

}  // namespace ridertest
