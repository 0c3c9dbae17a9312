/*
 * Connects input and rendering to the component trees of the drawn canvases. BeginFrame makes sure
 * the drawing overlay is on the current renderer, then routes the pointer, the wheel and the
 * navigator. A press finds its target by Raycast and is remembered in press_, which later moves
 * and the release work from until it is reset. Drawing runs apart from this, through the overlay
 * callback, while scripted presses and focus requests come in through the engine's driver links.
 */
#include "engine/ui/UiSystem.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiTree.h"

namespace engine {
namespace {
// Finds the topmost raycast target under a point. A later match replaces an earlier one, because
// the walk is the same one that draws; stopping at the first would return the object furthest
// back.
class RaycastVisitor : public UiVisitor {
 public:
  explicit RaycastVisitor(Vector2 p) : point_(p) {}
  bool Enter(GameObject& object, const UiNode& node, const UiParts& parts) override {
    if (node.clipped && !node.clip.Contains(point_)) return false;  // children are clipped as tightly
    for (int i = 0; i < parts.graphicCount; ++i)
      if (parts.graphics[i]->raycastTarget && node.Shows(point_)) hit = &object;
    return true;
  }
  GameObject* hit = nullptr;

 private:
  Vector2 point_;
};

// Draws graphics as the walk reaches them. An empty clip ends the branch, but an object that
// merely lies outside its clip returns true, since its children may still reach into view.
class DrawVisitor : public UiVisitor {
 public:
  explicit DrawVisitor(RenderContext& c) : context_(c) {}
  bool Enter(GameObject&, const UiNode& node, const UiParts& parts) override {
    if (node.clipped && (node.clip.w <= 0 || node.clip.h <= 0)) return false;  // nothing below shows
    if (parts.graphicCount == 0) return true;
    if (node.clipped) {  // scrolled out of its viewport: skip the draw calls
      RectF shown = Intersect(node.screenRect(), node.clip);
      if (shown.w <= 0 || shown.h <= 0) return true;
    }
    for (int i = 0; i < parts.graphicCount; ++i) {
      Graphic* g = parts.graphics[i];
      if (node.clipped) context_.PushClip(node.clip);
      g->Draw(context_, node);
      if (node.clipped) context_.PopClip();
    }
    return true;
  }

 private:
  RenderContext& context_;
};

// The nearest object from `from` upwards with an enabled component of kind T, and those components.
template <class T>
std::pair<GameObject*, std::vector<Component*>> NearestWith(GameObject* from) {
  // The first object with a match ends the climb, so handlers further up are not returned. T is
  // found by dynamic_cast because the handler interfaces do not derive from Component.
  for (GameObject* o = from; o; o = o->parent()) {
    std::vector<Component*> found;
    for (auto& c : o->components())
      if (c->enabled() && dynamic_cast<T*>(c.get())) found.push_back(c.get());
    if (!found.empty()) return {o, found};
  }
  return {nullptr, {}};
}

// Listeners are game code: one that fails is logged and the frame goes on.
template <class F>
void Deliver(Component* target, const char* what, F&& f) {
  if (!target) return;
  try {
    f();
  } catch (const std::exception& e) {
    log::Error(std::string(what) + " on \"" + target->gameObject().Path() + "\": " + e.what());
  }
}
}  // namespace

UiSystem& UiSystem::Install(Engine& engine) {
  if (UiSystem* existing = engine.GetModule<UiSystem>()) return *existing;
  auto system = std::make_unique<UiSystem>(engine);
  UiSystem& ref = *system;
  engine.AddModule(std::move(system));
  return ref;
}

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
  engine_.input().overInterface = [this](Vector2 p) { return IsOverInterface(p); };
  engine_.driverLinks().pressButton = [this](const std::string& path) { return PressButton(path); };
  engine_.driverLinks().focusField = [this](const std::string& path) { return FocusField(path); };
}

UiSystem::~UiSystem() {
  // These callbacks captured this, so they must go before the object does.
  engine_.input().overInterface = nullptr;
  engine_.driverLinks().pressButton = nullptr;
  engine_.driverLinks().focusField = nullptr;
  if (RenderContext* context = overlayOn_.get()) context->RemoveOverlay(overlayId_);
}

GameObject* UiSystem::Raycast(Vector2 screen) const {
  RaycastVisitor visitor(screen);
  for (Canvas* c : Canvas::Drawn()) WalkCanvas(*c, visitor);
  return visitor.hit;
}

void UiSystem::Draw(RenderContext& context) {
  DrawVisitor visitor(context);
  for (Canvas* c : Canvas::Drawn()) WalkCanvas(*c, visitor);
  navigator_.Draw(context);
}

void UiSystem::EnsureOverlay() {
  RenderContext* context = RenderContext::Current();
  if (!context || overlayOn_.get() == context) return;
  overlayOn_ = RendererMark(*context);
  overlayId_ = context->AddOverlay(kOverlayOrder, [this](RenderContext& c) { Draw(c); });
}

void UiSystem::BeginFrame() {
  EnsureOverlay();
  RoutePointer();
  RouteWheel();
  navigator_.Update(engine_.input());
}

// ---- pointer ------------------------------------------------------------------------------------

void UiSystem::RoutePointer() {
  Input& in = engine_.input();
  Vector2 p = in.pointerPosition();
  // Held at the end of the frame means the press came last, so the old press is finished before
  // the new one overwrites press_. Without held, the lines below run press, then release, which
  // allows a full click within one frame.
  if (in.pointerDown() && in.pointerUp() && in.pointerHeld()) {  // up, then down again, in one frame
    PointerReleased(p);
    PointerPressed(p);
    return;
  }
  if (in.pointerDown()) PointerPressed(p);
  if (in.pointerHeld()) PointerMoved(p);
  if (in.pointerUp()) PointerReleased(p);
}

void UiSystem::PointerPressed(Vector2 p) {
  press_ = Press{};
  press_.start = press_.last = p;
  GameObject* hit = Raycast(p);
  // The field is deactivated before any handler gets the press. A press on the field itself, or on
  // a child without a handler of its own, leaves it focused.
  if (InputField* focused = InputField::Focused()) {
    GameObject* over = hit ? NearestWith<PointerHandler>(hit).first : nullptr;
    if (over != &focused->gameObject()) focused->DeactivateInputField();
  }
  if (!hit) return;
  auto [object, handlers] = NearestWith<PointerHandler>(hit);
  // Looked up separately from the press target, so a button inside a scrolling list can take the
  // press while the list waits to take a drag.
  auto drag = NearestWith<DragHandler>(hit);
  if (!drag.second.empty()) press_.drag = drag.second.front();
  if (!object) return;
  press_.object = object;
  for (Component* c : handlers) {
    press_.handlers.push_back(c);
    Deliver(c, "pointer down", [&] { dynamic_cast<PointerHandler*>(c)->OnPointerDown(p); });
  }
}

void UiSystem::PointerMoved(Vector2 p) {
  Vector2 delta = p - press_.last;
  press_.last = p;
  Component* drag = press_.drag.get();
  if (!drag) return;
  auto* handler = dynamic_cast<DragHandler*>(drag);
  if (!press_.dragging) {
    // Measured from the start of the press, not from the last frame, so a slow drag also gets past
    // the threshold in the end.
    if (Vector2::Distance(p, press_.start) < kDragThreshold) return;
    // The drag takes the press over: whatever was pressed is released without a click.
    if (press_.object.get() != &drag->gameObject()) {
      for (auto& ref : press_.handlers)
        if (Component* c = ref.get()) Deliver(c, "pointer up", [&] { dynamic_cast<PointerHandler*>(c)->OnPointerUp(p); });
      press_.object.reset();
      press_.handlers.clear();
    }
    press_.dragging = true;
    Deliver(drag, "drag", [&] { handler->OnBeginDrag(press_.start); });
    // The first step covers the whole way from the press: if the drag begins at (100, 130) after a
    // press at (100, 100), it is (0, 30), even when the last frame moved only 5.
    delta = p - press_.start;
  }
  if (delta.x != 0 || delta.y != 0) Deliver(drag, "drag", [&] { handler->OnDrag(delta); });
}

void UiSystem::PointerReleased(Vector2 p) {
  if (press_.dragging)
    if (Component* drag = press_.drag.get()) Deliver(drag, "drag", [&] { dynamic_cast<DragHandler*>(drag)->OnEndDrag(p); });
  GameObject* pressed = press_.object.get();
  std::vector<Ref<Component>> handlers = std::move(press_.handlers);
  bool dragged = press_.dragging;
  // Cleared before the remaining handlers run, so they meet no stale press. From here on pressed
  // is only compared, never followed, since a handler may have destroyed the object.
  press_ = Press{};
  for (auto& ref : handlers)
    if (Component* c = ref.get()) Deliver(c, "pointer up", [&] { dynamic_cast<PointerHandler*>(c)->OnPointerUp(p); });
  if (!pressed || dragged) return;
  // A click needs the release to land on the same object. The point is cast again after the
  // pointer-up calls, which may have changed what is on top.
  GameObject* hit = Raycast(p);
  if (!hit || NearestWith<PointerHandler>(hit).first != pressed) return;
  for (auto& ref : handlers)
    if (Component* c = ref.get(); c && c->isActiveAndEnabled())
      Deliver(c, "click", [&] { dynamic_cast<PointerHandler*>(c)->OnPointerClick(p); });
}

void UiSystem::RouteWheel() {
  Vector2 notches = engine_.input().scrollDelta();
  if (notches.x == 0 && notches.y == 0) return;
  GameObject* hit = Raycast(engine_.input().pointerPosition());
  // Not a structured binding: clang before 16 cannot capture one in the lambda.
  auto nearest = NearestWith<ScrollHandler>(hit);
  // Only the nearest object's first scroll handler gets the notches; an outer list gets nothing.
  Component* handler = nearest.first ? nearest.second.front() : nullptr;
  if (handler) Deliver(handler, "scroll", [&] { dynamic_cast<ScrollHandler*>(handler)->OnScroll(notches); });
}

// ---- scripted presses ---------------------------------------------------------------------------

GameObject* UiSystem::FindByPath(const std::string& path) const {
  // "Menu/Panel/Ok" gives root "Menu" and rest "Panel/Ok"; without a slash the whole string is the
  // root's name. A root that fits but lacks the rest does not end the search: later roots of the
  // same name are tried.
  size_t slash = path.find('/');
  std::string root = path.substr(0, slash);
  std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
  for (Scene* scene : {&engine_.persistentScene(), &engine_.activeScene()})
    for (size_t i = 0; i < scene->rootCount(); ++i) {
      GameObject* r = scene->GetRoot(i);
      if (r->name != root) continue;
      if (GameObject* found = rest.empty() ? r : r->Find(rest)) return found;
    }
  return nullptr;
}

GameObject* UiSystem::FindByPathOrName(const std::string& pathOrName) const {
  if (GameObject* found = FindByPath(pathOrName)) return found;
  GameObject* named = nullptr;
  // The fallback by bare name takes the first active object. The path search above does not check
  // activity, so callers test it themselves.
  engine_.ForEachObject([&](GameObject& o) {
    if (!named && o.name == pathOrName && o.activeInHierarchy()) named = &o;
  });
  return named;
}

Status UiSystem::FocusField(const std::string& path) {
  GameObject* object = FindByPathOrName(path);
  if (!object) return Status::Error("no object at \"" + path + "\"");
  InputField* field = object->GetComponent<InputField>();
  if (!field) return Status::Error("\"" + path + "\" has no InputField");
  if (!object->activeInHierarchy() || !field->enabled()) return Status::Error("text input \"" + path + "\" is inactive");
  if (!field->interactable) return Status::Error("text input \"" + path + "\" is not interactable");
  field->ActivateInputField();
  return Status::Ok();
}

namespace {
// The object's own button, else that of its first descendant (depth first, in order) that has one.
Button* OwnOrFirstDescendantButton(GameObject& object) {
  // Neither step looks at whether the button is active or enabled; PressButton tests that
  // afterwards and reports it.
  if (Button* own = object.GetComponent<Button>()) return own;
  for (size_t i = 0; i < object.childCount(); ++i)
    if (Button* found = OwnOrFirstDescendantButton(*object.GetChild(i))) return found;
  return nullptr;
}
}  // namespace

Status UiSystem::PressButton(const std::string& path) {
  GameObject* named = FindByPathOrName(path);
  if (!named) return Status::Error("no object at \"" + path + "\"");
  Button* button = OwnOrFirstDescendantButton(*named);
  if (!button) return Status::Error("\"" + path + "\" has no Button, nor has any object below it");
  GameObject* object = &button->gameObject();
  std::string where = "\"" + path + "\"" + (object == named ? "" : " (its button \"" + object->Path() + "\")");
  if (!object->activeInHierarchy()) return Status::Error("button " + where + " is inactive");
  if (!button->enabled()) return Status::Error("button " + where + " is disabled");
  if (!button->interactable) return Status::Error("button " + where + " is not interactable");
  Canvas* canvas = object->GetComponentInParent<Canvas>();
  if (!canvas || !canvas->enabled()) return Status::Error("button " + where + " is on no shown canvas");
  // A tap lands on whatever is on top at the button's middle: a button under another screen is not pressed.
  RectF shown = NodeOf(*object).screenRect();
  Vector2 middle{shown.x + shown.w / 2, shown.y + shown.h / 2};
  GameObject* hit = Raycast(middle);
  // The nearest pointer handler is compared, not the hit itself, so a label without a handler,
  // lying on the button as its child, still counts as the button.
  if (!hit || NearestWith<PointerHandler>(hit).first != object)
    return Status::Error("button " + where + " is covered by \"" + (hit ? hit->Path() : std::string("nothing")) + "\"");
  // Calls Click directly, without pointer down or up. A std::exception from it is logged by
  // Deliver, and the result is still Ok.
  Deliver(button, "click", [&] { button->Click(); });
  return Status::Ok();
}

}  // namespace engine
