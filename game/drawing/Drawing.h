#pragma once
// Turns finger drags into strokes: points exactly Gap apart that cost one unit of the level's ink
// each, a line renderer while drawing, and a solid outline once finished. Undo, redo and clear keep
// the strokes' objects and hide or show them; each first finishes a stroke still being drawn.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class GameManager;
class LevelManager;
class AreaBounds;
class Ink;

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

  // What lifting the finger does: a stroke of two or more points is finished, a lone first point
  // is dropped. Play and the history operations call it so no stroke is left half made.
  void FinishStroke();
  // Draws a stored stroke again as a finished one that cost `cost`, as the level start does.
  void RestoreStroke(const std::vector<engine::Vector2>& points, int cost);
  static engine::Vector2 FindPoint(bool Even, float Width, engine::Vector2 VectorAB);
  // The outline of a stroke: a band Width thick around the points, first side forward, other back.
  static std::vector<engine::Vector2> Outline(const std::vector<engine::Vector2>& points, float width);
  // Which end of an outline is meant: the stroke's first point or its last.
  enum class End { First, Last };
  // The lower of the two corners of an outline's end (the one a wheel on the ground meets first).
  static engine::Vector2 LowerCorner(const std::vector<engine::Vector2>& outline, End end);
  // The outline with the chosen ends made ramps: from each such end the upper side rises from the
  // lower corner to the full width over `rampLength` of the stroke, so a wheel rolling along the
  // ground under that end climbs a slope instead of meeting the end face. Needs three points or
  // more (a single segment ramped at both ends would have no thickness left).
  static std::vector<engine::Vector2> RampEnds(const std::vector<engine::Vector2>& points,
                                               const std::vector<engine::Vector2>& outline, float rampLength,
                                               bool first, bool last);

  void ClearAll();
  void Undo();
  void Redo();
  std::vector<engine::Vector2> RedoLinePos(int index) const;
  void RefreshButtonVisual();

  // The ink cost written after the first "/" of a stroke's name; nullopt when never finished.
  static std::optional<int> CostOf(const engine::GameObject& stroke);

 private:
  Ink* ink() const;
  // Finishes the stroke in progress: its cost (a unit per point after the first) in its name, a
  // collider, the history and the level's lines; the level file is saved.
  void SetLine();
  // Destroys every stroke waiting in the redo list and empties it.
  void DestroyInactive();

  void BlinkMaterial();
  void AddPoint(engine::Vector2 p);
  // Names, collides and records the current stroke, then begins the next one.
  void Commit(int cost);
  void RefreshLine();
  void AddCollider();
};
