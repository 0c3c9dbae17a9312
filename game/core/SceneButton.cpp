/*
 * Hooks a click on the object's Button to Load, which turns SceneName into a build index and hands
 * it to the level UI held by the game manager. Without a Button nothing is hooked up, and only a
 * warning tells of it.
 */
#include "game/core/SceneButton.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"

using namespace engine;

void SceneButton::Start() {
  Button* button = GetComponent<Button>();
  if (!button) {
    log::Warning("SceneButton on \"" + gameObject().Path() + "\" has no Button");
    return;
  }
  button->onClick.AddListener([this] { Load(); });
}

void SceneButton::Load() {
  int index = Engine::Get().scenes().BuildIndexOf(SceneName);
  GameManager* gm = GameManager::gm.get();
  if (index < 0 || !gm || !gm->_lui) {
    log::Warning("SceneButton on \"" + gameObject().Path() + "\": no scene \"" + SceneName + "\" in the build list");
    return;
  }
  // The sound is optional: without a sound manager the scene change still goes ahead.
  if (gm->_som) gm->_som->PlaySfx("UISFX");
  gm->_lui->LoadSceneNum(index);
}

ENGINE_REGISTER_COMPONENT(SceneButton, [](FieldTable<SceneButton>& t) { t.Field("SceneName", &SceneButton::SceneName, kRequired); });
