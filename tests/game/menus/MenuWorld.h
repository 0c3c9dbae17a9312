#pragma once
// The real hub in the first level, with the level list built, and helpers for the menus' screens
// and the stand-ins' settings.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/game/core/GameWorld.h"
#include "engine/core/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"
#include "game/progress/LevelsManager.h"
#include "game/progress/ShopManager.h"

namespace menutest {

class MenuWorld : public gametest::GameWorld {
 public:
  explicit MenuWorld(const std::string& dataDir) : GameWorld(dataDir) {}

  void Start(int buildIndex = 3) {
    EnterLevel(buildIndex);
    ASSERT_TRUE(FramesUntil([&] { return levels()->levelsSpawned(); }, 10)) << "the level list is built";
  }
  void Set(const std::string& key, const std::string& jsonValue) { engine->settings().Set(key, jsonValue); }

  LevelUI& ui() const { return *hub()->_lui; }
  LevelsManager* levels() const { return hub()->_lms.get(); }
  ShopManager& shop() const { return *hub()->_sm; }
  engine::GameObject* Entry(int levelIndex) const { return levels()->FindLevelTransformByIndex(levelIndex); }
  bool Shown(engine::GameObject* entry, const char* child) const {
    engine::GameObject* o = entry ? entry->Find(child) : nullptr;
    return o && o->activeSelf();
  }
  std::string TextAt(engine::GameObject* entry, const char* child) const {
    engine::GameObject* o = entry ? entry->Find(child) : nullptr;
    engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  bool Interactable(engine::GameObject* o) const {
    engine::Button* b = o ? o->GetComponent<engine::Button>() : nullptr;
    return b && b->interactable;
  }
  // Presses a button by its path as a scripted `button` line does.
  engine::Status Press(const std::string& path) { return engine->GetModule<engine::UiSystem>()->PressButton(path); }
  // Plays of each effect so far; a tap's sound is the one whose count grew.
  std::map<std::string, int> SoundCounts() const {
    std::map<std::string, int> counts;
    for (const char* name : {"UISFX", "DeniedSFX", "SelectSFX"}) counts[name] = gametest::EffectsPlayed(name);
    return counts;
  }
};

}  // namespace menutest
