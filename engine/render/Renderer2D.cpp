/*
 * Keeps a shared list of the enabled renderers and sorts it in place whenever the draw order is
 * asked for. Enabling adds a renderer; disabling and destruction both remove it, so no dead
 * pointer stays behind. Layer names are resolved to indices that each renderer caches until its
 * name changes.
 */
#include "engine/render/Renderer2D.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SortingLayers.h"

namespace engine {
namespace {
std::vector<Renderer2D*>& LiveRenderers() {
  static std::vector<Renderer2D*> renderers;
  return renderers;
}
long long gNextSerial = 0;
}  // namespace

Renderer2D::Renderer2D() : serial_(gNextSerial++) {}

Renderer2D::~Renderer2D() { std::erase(LiveRenderers(), this); }

int Renderer2D::sortingLayerIndex() const {
  if (resolvedIndex_ < 0 || resolvedName_ != sortingLayerName) {
    resolvedName_ = sortingLayerName;
    resolvedIndex_ = sorting::LayerIndex(sortingLayerName);
    if (resolvedIndex_ < 0) {
      log::Warning("unknown sorting layer \"" + sortingLayerName + "\" on \"" + gameObject().Path() +
                   "\"; drawn in \"Default\"");
      // The fallback is stored under the unknown name and is never negative, so the next call hits
      // the cache and does not warn again.
      resolvedIndex_ = std::max(0, sorting::LayerIndex("Default"));
    }
  }
  return resolvedIndex_;
}

Status Renderer2D::Validate() const {
  if (sorting::LayerIndex(sortingLayerName) < 0) {
    std::string known;
    for (const auto& n : sorting::LayerNames()) known += (known.empty() ? "" : ", ") + n;
    return Status::Error("unknown sorting layer \"" + sortingLayerName + "\" (known: " + known + ")");
  }
  return Status::Ok();
}

void Renderer2D::OnEnable() { LiveRenderers().push_back(this); }

void Renderer2D::OnDisable() { std::erase(LiveRenderers(), this); }

// Returns the live list itself, so no renderer may be enabled, disabled or destroyed while a
// caller walks it.
const std::vector<Renderer2D*>& Renderer2D::DrawOrder() {
  auto& list = LiveRenderers();
  for (Renderer2D* r : list) r->sortingLayerIndex();  // resolve names before the comparisons
  std::sort(list.begin(), list.end(), [](const Renderer2D* a, const Renderer2D* b) {
    if (a->resolvedIndex_ != b->resolvedIndex_) return a->resolvedIndex_ < b->resolvedIndex_;
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    // std::sort is not stable; the serial keeps equal renderers from swapping places between
    // frames.
    return a->serial_ < b->serial_;
  });
  return list;
}

}  // namespace engine
