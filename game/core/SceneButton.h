#pragma once
// A button that leaves for another scene by its name (the main menu from the level screen's menu and
// from the ending), through the scene-change sequence; the scene's build index is looked up when
// pressed, so it follows the build list.
#include <string>

#include "engine/core/Component.h"

class SceneButton : public engine::Component {
 public:
  std::string SceneName;
  void Start() override;
  void Load();
};
