#pragma once
// The loading scene: loads the remembered target in the background with a progress bar, may wait
// for an automatic social-network login before the first level, resets the hub's screens, and then
// lets the target replace the loading scene. Scenes load in single-scene mode: the target replaces
// the loading scene once its held-back activation is released.
#include <memory>

#include "engine/core/Component.h"

namespace engine {
class AsyncOperation;
}
class GameManager;

class LoadingScreen : public engine::Component {
 public:
  engine::Ref<engine::GameObject> loadingIcon;
  engine::Ref<engine::GameObject> loadingDoneIcon;
  engine::Ref<engine::GameObject> loadingText;  // carries a Text
  engine::Ref<engine::GameObject> progressBar;  // carries a filled Image
  int loadingPriority = 2;
  float waitOnLoadEnd = 0.25f;
  float fadeDuration = 0.25f;
  float socialLoginTimeout = 30;

  void Start() override;
  // The value the progress bar shows now (tests read it).
  float shownProgress() const { return shown_; }

 private:
  engine::Routine LoadTarget(int target);
  std::shared_ptr<engine::AsyncOperation> StartLoad(int target);
  void ShowProgress(float value);
  void SetText(const char* text);
  float shown_ = 0;
};
