#pragma once
// The sorting fields every renderer's field table shares. Include only in .cpp files (after
// ComponentRegistry.h).
#include <string>

#include "engine/core/ComponentRegistry.h"

namespace engine {

template <class R>
void AddSortingFields(FieldTable<R>& t) {
  t.template Setter<std::string>("sortingLayerName", [](R& r, std::string name) { r.sortingLayerName = std::move(name); })
      .template Setter<int>("sortingOrder", [](R& r, int order) { r.sortingOrder = order; });
}

}  // namespace engine
