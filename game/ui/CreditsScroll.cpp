/*
 * Moves the credits content up by changing its anchored position and ends a showing once the
 * content's top edge offset reaches its height. Automatic and dragged movement share that position
 * and range. Presses and drags are forwarded from child objects to the CreditsScroll on their
 * direct parent, where each one restarts the same pause timer.
 */
#include "game/ui/CreditsScroll.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

void CreditsScroll::Awake() {
  if (!Content)
    if (GameObject* content = gameObject().Find("ContentScroll/Content")) Content = content->GetComponent<RectTransform>();
  if (!Content) log::Warning("CreditsScroll on \"" + gameObject().Path() + "\": no \"ContentScroll/Content\" to scroll");
  else startY_ = Content->anchoredPosition.y;
}

// Shown again after a full scroll, the panel stayed empty; closed during the pause, it never moved
// again (the resume routine ends with the panel). So every showing starts over.
void CreditsScroll::OnEnable() {
  // Relies on Awake having stored startY_ first; otherwise the content would jump to 0.
  if (Content) Content->anchoredPosition.y = startY_;
  PauseScroll();  // the credits stand still for a moment before they start moving
}

void CreditsScroll::Update() {
  if (ScrollPaused || !Content) return;
  float height = Content->rect().height();
  if (Content->offsetMax().y >= height) return;  // scrolled its whole height: done for this showing
  // The step is capped at the distance left: with height 900 and the top at 899.5, a step of 1
  // moves only 0.5.
  Content->anchoredPosition.y = std::min(Content->anchoredPosition.y + Speed * Time::deltaTime(),
                                         Content->anchoredPosition.y + (height - Content->offsetMax().y));
}

void CreditsScroll::DragContent(float deltaY) {
  if (!Content) return;
  float height = Content->rect().height();
  float top = Content->offsetMax().y;
  // Clamps the top edge, then applies the difference to the position: height 900, top 880 and a
  // drag of 50 move it 20.
  float moved = std::clamp(top + deltaY, 0.0f, height) - top;
  Content->anchoredPosition.y += moved;
}

void CreditsScroll::PauseScroll() {
  ScrollPaused = true;
  // Without this, an earlier timer would end the new pause too soon.
  StopRoutine(UnpauseScrollCo);
  UnpauseScrollCo = StartRoutine(UnpauseScroll());
}

Routine CreditsScroll::UnpauseScroll() {
  co_await WaitForSeconds{PauseCooldown};
  ScrollPaused = false;
}

Status CreditsScroll::Validate() const {
  // The negated comparison also rejects NaN, which "Speed < 0" would let through.
  if (!(Speed >= 0)) return Status::Error("Speed must be 0 or more");
  if (!(PauseCooldown >= 0)) return Status::Error("PauseCooldown must be 0 or more");
  return Status::Ok();
}

namespace {
Ref<CreditsScroll> ParentScroll(GameObject& self) {
  CreditsScroll* cs = self.parent() ? self.parent()->GetComponent<CreditsScroll>() : nullptr;
  if (!cs) log::Warning("\"" + self.Path() + "\": its parent has no CreditsScroll");
  return Ref<CreditsScroll>(cs);
}
}  // namespace

void CreditsDrag::Start() { _cs = ParentScroll(gameObject()); }
void CreditsDrag::OnBeginDrag(Vector2) {
  if (_cs) _cs->PauseScroll();
}
void CreditsDrag::OnDrag(Vector2 screenDelta) {
  if (!_cs) return;
  _cs->PauseScroll();
  Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  // Converts screen pixels to canvas units: at scale 2, dragging down 30 pixels gives -15.
  float scale = canvas ? canvas->scaleFactor() : 1;
  _cs->DragContent(-screenDelta.y / scale);  // screen y grows downwards, canvas y upwards
}
void CreditsDrag::OnEndDrag(Vector2) {
  // Restarts the cooldown so that it counts from the release.
  if (_cs) _cs->PauseScroll();
}

void CreditsMouseDown::Start() { _cs = ParentScroll(gameObject()); }
void CreditsMouseDown::OnPointerDown(Vector2) {
  if (_cs) _cs->PauseScroll();
}

ENGINE_REGISTER_COMPONENT(CreditsScroll, [](FieldTable<CreditsScroll>& t) {
  t.Field("Speed", &CreditsScroll::Speed).Field("PauseCooldown", &CreditsScroll::PauseCooldown);
});
ENGINE_REGISTER_COMPONENT(CreditsDrag, [](FieldTable<CreditsDrag>&) {});
ENGINE_REGISTER_COMPONENT(CreditsMouseDown, [](FieldTable<CreditsMouseDown>&) {});
