#pragma once
// The sorting-layer table: names from back to front. Read from content/render/sorting_layers.json
// ({"layers": ["Background", ...]}) when present, else a built-in table.
#include <string>
#include <string_view>
#include <vector>

namespace engine::sorting {

const std::vector<std::string>& LayerNames();
// Position of a layer from the back, or -1 for a name not in the table.
int LayerIndex(std::string_view name);

}  // namespace engine::sorting
