#pragma once
// Walks the objects of a canvas in drawing order with each object's rectangle and mapping to the
// screen: the one place where layout is resolved, shared by drawing, the pointer and queries.
#include "engine/render/RenderContext.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class LayoutGroup;
class RectTransform;

struct UiNode {
  UiRect rect;               // layout frame, canvas units (y up)
  UiMap map;                 // layout frame -> screen pixels
  float canvasScale = 1;     // screen pixels per canvas unit, without the objects' scales
  Vector2 pivot{0.5f, 0.5f};
  bool clipped = false;      // inside a RectMask2D: only `clip` shows
  RectF clip;                // screen pixels

  RectF screenRect() const { return map.ToScreen(rect); }
  // Scale of the objects' transforms down to this one (1 when none is scaled).
  Vector2 localScale() const { return {std::abs(map.scale.x) / canvasScale, std::abs(map.scale.y) / canvasScale}; }
  bool Shows(Vector2 screen) const { return screenRect().Contains(screen) && (!clipped || clip.Contains(screen)); }
};

// The interface components of one object, found in one pass over its components.
struct UiParts {
  static constexpr int kMaxGraphics = 4;  // further graphics on one object are not drawn
  RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;
  LayoutGroup* group = nullptr;  // enabled
  bool mask = false;             // an enabled RectMask2D
  Graphic* graphics[kMaxGraphics] = {};
  int graphicCount = 0;          // enabled ones

  static UiParts Of(const GameObject& object);
};

// The whole canvas.
UiNode CanvasNode(const Canvas& canvas);
// The whole screen in pixels, for objects under no canvas.
UiNode ScreenNode();
// An object's node, resolved from its canvas down (the screen when it is under no canvas); layout
// groups on the way place their children first.
UiNode NodeOf(GameObject& object);

class UiVisitor {
 public:
  virtual ~UiVisitor() = default;
  // Before the children; false skips the children.
  virtual bool Enter(GameObject& object, const UiNode& node, const UiParts& parts) = 0;
  virtual void Leave(GameObject&, const UiNode&) {}
};

// Visits the canvas's object and its active descendants, parents before children, siblings in
// order; nested canvases are left to their own walk.
void WalkCanvas(Canvas& canvas, UiVisitor& visitor);

}  // namespace engine
