/*
 * Computes the scale between screen pixels and canvas units, and keeps the list of canvases to
 * draw. Enabling adds a canvas to a shared list and disabling or destroying removes it; Drawn
 * filters and sorts a copy of that list.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Display.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderContext.h"

namespace engine {
namespace {
std::vector<Canvas*>& Enabled() {
  static std::vector<Canvas*> canvases;
  return canvases;
}
long long gNextSerial = 1;
}  // namespace

float Canvas::ScaleFor(Vector2 screen, Vector2 reference, float match) {
  // A screen without area gets scale 1, which keeps log2 away from 0 and gives size() a non-zero
  // divisor.
  if (screen.x <= 0 || screen.y <= 0) return 1;
  float logWidth = std::log2(screen.x / reference.x);
  float logHeight = std::log2(screen.y / reference.y);
  // Width ratio 0.5 and height ratio 1 at match 0.5 give 2 ^ -0.5, about 0.71.
  return std::exp2(logWidth + (logHeight - logWidth) * std::clamp(match, 0.0f, 1.0f));
}

float Canvas::ExpandScaleFor(Vector2 screen, Vector2 reference) {
  if (screen.x <= 0 || screen.y <= 0) return 1;
  return std::min(screen.x / reference.x, screen.y / reference.y);
}

Vector2 Canvas::ScreenSize() {
  if (RenderContext* ctx = RenderContext::Current())
    return {static_cast<float>(ctx->width()), static_cast<float>(ctx->height())};
  const app::Display& d = app::CurrentDisplay();
  return {static_cast<float>(d.width), static_cast<float>(d.height)};
}

float Canvas::scaleFactor() const {
  return expand ? ExpandScaleFor(ScreenSize(), referenceResolution)
                : ScaleFor(ScreenSize(), referenceResolution, matchWidthOrHeight);
}

Vector2 Canvas::size() const { return ScreenSize() / scaleFactor(); }

Status Canvas::Validate() const {
  if (!(referenceResolution.x > 0 && referenceResolution.y > 0))
    return Status::Error("referenceResolution must be positive");
  if (matchWidthOrHeight < 0 || matchWidthOrHeight > 1) return Status::Error("matchWidthOrHeight must be within 0..1");
  return Status::Ok();
}

void Canvas::OnEnable() {
  // A fresh serial on each enabling puts a re-enabled canvas above others with the same
  // sortingOrder.
  serial_ = gNextSerial++;
  Enabled().push_back(this);
}

void Canvas::OnDisable() { std::erase(Enabled(), this); }

// The shared list holds raw pointers, so none may outlive its canvas; erasing one already removed
// does nothing.
Canvas::~Canvas() { std::erase(Enabled(), this); }

std::vector<Canvas*> Canvas::Drawn() {
  std::vector<Canvas*> out;
  for (Canvas* c : Enabled())
    if (c->isActiveAndEnabled()) out.push_back(c);
  std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->serial_ < b->serial_;
  });
  return out;
}

}  // namespace engine
