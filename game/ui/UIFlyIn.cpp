/*
 * Puts the element at StartPos when it is enabled, then moves it towards EndPos in FixedUpdate,
 * fast at first and slower as it nears.
 */
#include "game/ui/UIFlyIn.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

void UIFlyIn::OnEnable() {
  if (!rt) rt = GetComponent<RectTransform>();
  if (!rt) {
    log::Warning("UIFlyIn on \"" + gameObject().Path() + "\": no RectTransform to move");
    return;
  }
  rt->anchoredPosition = StartPos;
}

void UIFlyIn::FixedUpdate() {
  if (!rt || Vector2::Distance(rt->anchoredPosition, EndPos) <= kArrivedDistance) return;
  // With Speed 0.1 and 100 units to go, the steps are 10, 9, 8.1 and so on. They shrink without
  // reaching the end, which is why the distance test above stops them.
  rt->anchoredPosition = Vector2::Lerp(rt->anchoredPosition, EndPos, mathf::Clamp01(Speed));
}

Status UIFlyIn::Validate() const {
  // Written as a negated range so that NaN fails as well.
  if (!(Speed >= 0 && Speed <= 1)) return Status::Error("Speed must be between 0 and 1");
  return Status::Ok();
}

ENGINE_REGISTER_COMPONENT(UIFlyIn, [](FieldTable<UIFlyIn>& t) {
  t.Field("StartPos", &UIFlyIn::StartPos, kRequired).Field("EndPos", &UIFlyIn::EndPos, kRequired).Field("Speed", &UIFlyIn::Speed);
});
