#pragma once
// The music and sound toggles show their state on every icon of their list (pause and settings screens).
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

inline void ShowToggleIcon(const std::vector<engine::Ref<engine::GameObject>>& icons, const std::string& picture) {
  for (const engine::Ref<engine::GameObject>& icon : icons)
    if (engine::Image* image = icon ? icon->GetComponent<engine::Image>() : nullptr) image->sprite = picture;
}
