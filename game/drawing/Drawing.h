#pragma once
// Turns finger drags into strokes: points exactly Gap apart that cost one ink unit each, a line
// renderer while drawing, and a solid outline once finished. Undo, redo and clear keep the strokes'
// objects and hide or show them.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class GameManager;
class LevelManager;
class AreaBounds;

namespace engine {
class LineRenderer;
class Transform;
}

class Drawing : public engine::Component {
 public:
  engine::Ref<GameManager> _gm;
  engine::Ref<LevelManager> _lm;
  bool ENABLE_DRAWING = true;
  engine::Ref<AreaBounds> SpawnBounds;
  std::string MaterialPath = "Sprites/Default";
  engine::Color StartColor = engine::Color::Black();
  engine::Color EndColor = engine::Color::Black();
  float Width = 0.1f;
  float Gap = 0.5f;
  engine::Ref<engine::GameObject> ParentObject;
  int TotalDistance = 0;
  int DistanceLimit = 0;
  int LastDistance = 0;
  bool JustClearedAll = false;
  engine::Ref<engine::GameObject> CurrentLine;
  std::vector<engine::Vector2> pointsList;
  engine::Ref<engine::LineRenderer> line;
  engine::Vector2 mousePos;
  int LineNr = 0;
  std::vector<engine::Ref<engine::GameObject>> activeList;
  std::vector<engine::Ref<engine::GameObject>> inactiveList;

  void Start() override;
  void Update() override;
  engine::Status Validate() const override;

  void SetLine();
  void RefreshLine();
  void AddCollider();
  static engine::Vector2 FindPoint(bool Even, float Width, engine::Vector2 VectorAB);
  // The outline of a stroke: a band Width thick around the points, first side forward, other back.
  static std::vector<engine::Vector2> Outline(const std::vector<engine::Vector2>& points, float width);

  void ClearAll();
  void Undo();
  void Redo();
  std::vector<engine::Vector2> RedoLinePos(int index) const;
  void RefreshButtonVisual();

  // Destroys every stroke waiting in the redo list and empties it.
  void DestroyInactive();
  // The ink cost written after the first "/" of a stroke's name; nullopt when never finished.
  static std::optional<int> CostOf(const engine::GameObject& stroke);

 private:
  void BlinkMaterial();
  void AddPoint(engine::Vector2 p);
};
