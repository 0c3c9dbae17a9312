/*
 * Moves a keyboard focus between buttons, clicks them and draws a ring around the focused one.
 * Update reads the actions, FrontScope picks the scope they apply to, Move chooses the next button
 * and Focus stores it. keysLead_ tells whether keys or the pointer were used last; focused() hides
 * the stored button while the pointer leads or another scope is in front, without forgetting it.
 */
#include "engine/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Input.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiTree.h"

namespace engine {

const Color FocusNavigator::kRingColor = Color::FromBytes(250, 199, 16);

namespace {
// Off-axis distance counts this much more than distance along the direction, so the focus moves to
// the next entry in the same row or column before one diagonally nearer.
constexpr float kOffAxisWeight = 3;

bool OnCanvas(const GameObject& o, const Canvas& canvas) { return o.GetComponentInParent<Canvas>() == &canvas; }

std::vector<Button*> Candidates(FocusScope& scope) {
  std::vector<Button*> out;
  Canvas* canvas = scope.gameObject().GetComponentInParent<Canvas>();
  for (Button* b : scope.gameObject().GetComponentsInChildren<Button>())
    if (b->IsInteractable() && canvas && OnCanvas(b->gameObject(), *canvas)) out.push_back(b);
  return out;
}

RectF ScreenRectOf(Button& b) { return NodeOf(b.gameObject()).screenRect(); }
Vector2 Middle(const RectF& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
}  // namespace

// Goes through the canvases from the top down and stops at the first with a button that can be
// pressed. Of its scopes that have candidates, the last one found wins.
FocusScope* FocusNavigator::FrontScope() {
  std::vector<Canvas*> drawn = Canvas::Drawn();
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    Canvas& canvas = **it;
    bool takesTaps = false;
    for (Button* b : canvas.gameObject().GetComponentsInChildren<Button>())
      takesTaps |= b->IsInteractable() && OnCanvas(b->gameObject(), canvas);
    if (!takesTaps) continue;  // nothing to press here: the screen below is in front for keys
    FocusScope* front = nullptr;
    for (FocusScope* s : canvas.gameObject().GetComponentsInChildren<FocusScope>())
      if (s->isActiveAndEnabled() && OnCanvas(s->gameObject(), canvas) && !Candidates(*s).empty()) front = s;
    return front;  // null: a screen keys do not drive
  }
  return nullptr;
}

Button* FocusNavigator::focused() {
  auto* button = dynamic_cast<Button*>(focused_.get());
  if (!keysLead_ || !button || !button->IsInteractable() || scope_.get() != FrontScope()) return nullptr;
  return button;
}

// Null clears the focus. scope_ is left to the caller, which sets it after Move has compared the
// old one.
void FocusNavigator::Focus(Button* button) {
  focused_ = button;
  if (!button) return;
  // Inside a scrolling list: scroll so the focused entry shows.
  for (GameObject* o = button->gameObject().parent(); o; o = o->parent())
    if (ScrollRect* list = o->GetComponent<ScrollRect>(); list && list->isActiveAndEnabled()) {
      list->Reveal(ScreenRectOf(*button));
      break;
    }
}

// Returns the current button when nothing lies in that direction. Without a current button in this
// scope the direction is ignored and a starting one is chosen: firstSelected if it can be pressed,
// else the topmost, then leftmost.
Button* FocusNavigator::Move(FocusScope& scope, Direction direction) {
  std::vector<Button*> candidates = Candidates(scope);
  if (candidates.empty()) return nullptr;
  auto* current = dynamic_cast<Button*>(focused_.get());
  bool stillHere = current && scope_.get() == &scope && std::find(candidates.begin(), candidates.end(), current) != candidates.end();
  if (!stillHere) {
    if (Button* first = scope.firstSelected.get(); first && first->IsInteractable()) return first;
    Button* best = candidates.front();
    for (Button* b : candidates) {
      Vector2 p = Middle(ScreenRectOf(*b)), q = Middle(ScreenRectOf(*best));
      // Middles within one pixel in height count as the same row, so rounding does not decide
      // between them.
      if (p.y < q.y - 1 || (std::abs(p.y - q.y) <= 1 && p.x < q.x)) best = b;
    }
    return best;
  }
  Vector2 from = Middle(ScreenRectOf(*current));
  Button* best = current;
  float bestScore = std::numeric_limits<float>::max();
  for (Button* b : candidates) {
    if (b == current) continue;
    Vector2 d = Middle(ScreenRectOf(*b)) - from;
    float along = 0, across = 0;
    switch (direction) {
      case Direction::Up: along = -d.y, across = std::abs(d.x); break;
      case Direction::Down: along = d.y, across = std::abs(d.x); break;
      case Direction::Left: along = -d.x, across = std::abs(d.y); break;
      case Direction::Right: along = d.x, across = std::abs(d.y); break;
    }
    if (along <= 1) continue;  // not that way
    // Going right, a button 200 away in the same row scores 200, while one 100 along and 50 across
    // scores 100 + 3 * 50 = 250 and loses.
    float score = along + kOffAxisWeight * across;
    if (score < bestScore) bestScore = score, best = b;
  }
  return best;
}

void FocusNavigator::Update(Input& input) {
  // Only the lead is dropped; focused_ stays, so the next key can bring the ring back where it
  // was.
  if (input.pointerDown()) keysLead_ = false;
  // A screen opened (or closed) by keys gets the focus at once.
  if (keysLead_ && !focused())
    if (FocusScope* scope = FrontScope()) {
      // There is no valid focus here, so Move picks the starting button and Down has no effect.
      Focus(Move(*scope, Direction::Down));
      scope_ = scope;
    }
  struct Nav {
    const char* action;
    Direction direction;
  };
  static constexpr Nav kMoves[] = {{"NavigateUp", Direction::Up},
                                   {"NavigateDown", Direction::Down},
                                   {"NavigateLeft", Direction::Left},
                                   {"NavigateRight", Direction::Right}};
  bool anyMove = false;
  for (const Nav& n : kMoves) anyMove |= input.GetActionDown(n.action);
  bool submit = input.GetActionDown("Submit"), back = input.GetActionDown("Back");
  if (!anyMove && !submit && !back) return;
  FocusScope* scope = FrontScope();
  if (!scope) return;
  for (const Nav& n : kMoves) {
    if (!input.GetActionDown(n.action)) continue;
    input.UseAction(n.action);
    // The first key after the pointer shows where the focus is before moving it.
    bool shown = keysLead_ && focused();
    keysLead_ = true;
    // The stored button became visible just by setting keysLead_, so this key is spent on showing
    // it.
    if (!shown && focused()) continue;
    Focus(Move(*scope, n.direction));
    scope_ = scope;
  }
  // Submit needs a visible focus, so it does nothing while the pointer leads. Back goes to the
  // scope's backButton and works either way.
  if (submit)
    if (Button* b = focused()) {
      input.UseAction("Submit");
      b->Click();
    }
  if (back)
    if (Button* b = scope->backButton.get(); b && b->IsInteractable()) {
      input.UseAction("Back");
      b->Click();
    }
}

void FocusNavigator::Draw(RenderContext& context) {
  Button* button = focused();
  if (!button) return;
  UiNode node = NodeOf(button->gameObject());
  RectF r = node.screenRect();
  // The thickness follows the canvas scale but never falls below kRingPixels, which takes over at
  // scales under 2/3.
  float t = std::max(kRingPixels, kRingPixels * node.canvasScale * 1.5f);
  // Uses the button's own clip, so the ring is cut off where the button is.
  if (node.clipped) context.PushClip(node.clip);
  // The top and bottom bars include the corners and the side bars only the button's height, so the
  // four do not overlap.
  context.FillRect({r.x - t, r.y - t, r.w + 2 * t, t}, kRingColor);
  context.FillRect({r.x - t, r.y + r.h, r.w + 2 * t, t}, kRingColor);
  context.FillRect({r.x - t, r.y, t, r.h}, kRingColor);
  context.FillRect({r.x + r.w, r.y, t, r.h}, kRingColor);
  if (node.clipped) context.PopClip();
}

}  // namespace engine
