/*
 * Turns a canvas's object tree into screen geometry from the top down: the first node covers the
 * canvas or the screen, and each child's node derives from its parent's. WalkCanvas visits the
 * whole tree, while NodeOf follows one chain of parents. Both arrange a parent's layout group
 * before deriving the child and both go through ChildNode, so drawing and single queries agree.
 */
#include "engine/ui/UiTree.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {
UiNode WithObjectScale(UiNode node, const GameObject& object) {
  Vector2 s{object.transform.localScale.x, object.transform.localScale.y};
  if (s.x != 1 || s.y != 1) {
    // The pivot point stays fixed while the rest scales around it: a 200 by 100 frame at (0, 0)
    // with pivot (0.5, 0.5) scales about (100, 50). Only the map changes, so children are still
    // laid out in the unscaled frame.
    Vector2 p = node.rect.min + Vector2{node.rect.width() * node.pivot.x, node.rect.height() * node.pivot.y};
    node.map = node.map.ScaledAbout(p, s);
  }
  return node;
}

// A child's node from its parent's (whose layout group has placed it already).
UiNode ChildNode(const UiNode& parent, bool parentMasks, const GameObject& child, const UiParts& parts) {
  UiNode n = parent;
  if (parentMasks) {
    RectF own = parent.screenRect();
    // Nested masks can only narrow the clip. The mask limits the children, not the masking object
    // itself, whose node was made before.
    n.clip = parent.clipped ? Intersect(parent.clip, own) : own;
    n.clipped = true;
  }
  if (parts.rect) {
    n.rect = parts.rect->LayOut(parent.rect);
    n.pivot = parts.rect->pivot;
  }
  return WithObjectScale(n, child);
}

void Walk(GameObject& object, const UiNode& node, const UiParts& parts, UiVisitor& visitor) {
  // A refused object gets no Leave either, so a visitor must not rely on Leave to undo what such
  // an Enter set up.
  if (!visitor.Enter(object, node, parts)) return;
  if (parts.group) parts.group->Arrange(object, node.rect);
  for (size_t i = 0; i < object.childCount(); ++i) {
    GameObject& child = *object.GetChild(i);
    if (!child.activeSelf()) continue;
    UiParts childParts = UiParts::Of(child);
    if (childParts.canvas) continue;
    Walk(child, ChildNode(node, parts.mask, child, childParts), childParts, visitor);
  }
  visitor.Leave(object, node);
}
}  // namespace

UiParts UiParts::Of(const GameObject& object) {
  UiParts p;
  for (const auto& owned : object.components()) {
    Component* c = owned.get();
    if (auto* g = dynamic_cast<Graphic*>(c)) {
      if (g->enabled() && p.graphicCount < kMaxGraphics) p.graphics[p.graphicCount++] = g;
    } else if (auto* r = dynamic_cast<RectTransform*>(c)) {
      if (!p.rect) p.rect = r;
    } else if (auto* l = dynamic_cast<LayoutGroup*>(c)) {
      if (!p.group && l->enabled()) p.group = l;
    } else if (dynamic_cast<RectMask2D*>(c)) {
      p.mask |= c->enabled();
    } else if (auto* k = dynamic_cast<Canvas*>(c)) {
      if (!p.canvas) p.canvas = k;
    }
  }
  return p;
}

UiNode CanvasNode(const Canvas& canvas) {
  Vector2 screen = Canvas::ScreenSize();
  float k = canvas.scaleFactor();
  UiNode n;
  n.canvasScale = k;
  n.rect = {{0, 0}, screen / k};
  // At scale factor 2 a 1920 by 1080 screen gives a 960 by 540 frame, and canvas (0, 0) lands on
  // screen (0, 1080), the bottom left.
  n.map.scale = {k, -k};
  n.map.offset = {0, screen.y};
  return WithObjectScale(n, canvas.gameObject());
}

UiNode ScreenNode() {
  Vector2 screen = Canvas::ScreenSize();
  UiNode n;
  n.rect = {{0, 0}, screen};
  n.map.scale = {1, -1};
  n.map.offset = {0, screen.y};
  return n;
}

UiNode NodeOf(GameObject& object) {
  std::vector<GameObject*> chain;  // from the object up to (not including) its canvas
  const Canvas* canvas = nullptr;
  for (GameObject* o = &object; o; o = o->parent()) {
    if ((canvas = o->GetComponent<Canvas>())) break;
    chain.push_back(o);
  }
  UiNode node = canvas ? CanvasNode(*canvas) : ScreenNode();
  GameObject* parent = canvas ? &canvas->gameObject() : nullptr;
  UiParts parentParts = parent ? UiParts::Of(*parent) : UiParts{};
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // Same order as in Walk, so the result is right even when no walk has placed these children
    // yet.
    if (parentParts.group) parentParts.group->Arrange(*parent, node.rect);
    UiParts parts = UiParts::Of(**it);
    node = ChildNode(node, parentParts.mask, **it, parts);
    parent = *it;
    parentParts = parts;
  }
  return node;
}

void WalkCanvas(Canvas& canvas, UiVisitor& visitor) {
  GameObject& root = canvas.gameObject();
  Walk(root, CanvasNode(canvas), UiParts::Of(root), visitor);
}

}  // namespace engine
