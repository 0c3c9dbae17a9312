#include "game/core/LoadingScreen.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"
#include "game/core/SceneChange.h"
#include "game/core/SceneNames.h"
#include "game/progress/StoredKeys.h"
#include "game/social/FacebookManager.h"

using namespace engine;

void LoadingScreen::Start() {
  int target = SceneChange::TakeTarget();
  if (target < 0) return;
  StartRoutine(LoadTarget(target));
}

std::shared_ptr<AsyncOperation> LoadingScreen::StartLoad(int target) {
  std::shared_ptr<AsyncOperation> op = Engine::Get().scenes().LoadSceneAsync(target);
  op->priority = loadingPriority;
  op->allowSceneActivation = false;
  return op;
}

void LoadingScreen::ShowProgress(float value) {
  shown_ = value;
  if (progressBar)
    if (Image* bar = progressBar->GetComponent<Image>()) bar->fillAmount = value;
}

void LoadingScreen::SetText(const char* text) {
  if (loadingText)
    if (Text* t = loadingText->GetComponent<Text>()) t->text = text;
}

Routine LoadingScreen::LoadTarget(int target) {
  Ref<GameManager> gm = GameManager::gm;
  bool cameFromLevel = gm && gm->LevelLoaded;
  bool socialLogin = false;
  if (gm) gm->LevelState = "loading";
  if (loadingIcon) loadingIcon->SetActive(true);
  if (loadingDoneIcon) loadingDoneIcon->SetActive(false);
  ShowProgress(0);
  SetText("LOADING...");
  co_await NextFrame{};

  std::shared_ptr<AsyncOperation> op = StartLoad(target);
  while (op->progress < 0.9f - 1e-4f) {
    if (!op->error.empty()) {
      // A level that does not load must not leave the player waiting forever: the first level
      // is the one place every player can play from.
      if (target == scenes::kFirstLevel) {
        SetText("LOADING FAILED");
        co_return;
      }
      log::Warning("loading the first level instead of scene " + std::to_string(target));
      target = scenes::kFirstLevel;
      op = StartLoad(target);
      ShowProgress(0);
    }
    if (std::fabs(op->progress - shown_) > 1e-3f) ShowProgress(op->progress);
    co_await NextFrame{};
  }

  std::string platform = gm ? gm->platform : "";
  if (gm && (platform == "android" || platform == "ios") && !gm->LevelLoaded &&
      PlayerPrefs::GetInt(StoredKeys::kFacebookAutoLogin) == 1 && !gm->FacebookConnected && !gm->FacebookCanceled &&
      gm->_fbm) {
    gm->_fbm->Login();
    socialLogin = true;
    float left = socialLoginTimeout;
    while (left > 0 && gm && !gm->FacebookConnected && !gm->FacebookCanceled) {
      co_await NextFrame{};
      left -= Time::deltaTime();
    }
    if (gm && !gm->FacebookConnected) gm->FacebookCanceled = true;
  }

  if (gm && gm->_lui) gm->_lui->ResetUI();
  Time::SetTimeScale(1);
  if (loadingIcon) loadingIcon->SetActive(false);
  if (loadingDoneIcon) loadingDoneIcon->SetActive(true);
  ShowProgress(1);
  SetText("COMPLETED");
  // The pause on "COMPLETED" marks the change from one level to the next, and after a social
  // login it lets the friends' answers arrive before the level asks for the leaderboard. At a
  // plain start it would only hold the player back (half of the time to the first level).
  if (cameFromLevel || socialLogin) {
    co_await WaitForSeconds{waitOnLoadEnd};
    co_await WaitForSeconds{fadeDuration};
  }
  op->allowSceneActivation = true;
}

ENGINE_REGISTER_COMPONENT(LoadingScreen, [](FieldTable<LoadingScreen>& t) {
  t.Field("loadingIcon", &LoadingScreen::loadingIcon)
      .Field("loadingDoneIcon", &LoadingScreen::loadingDoneIcon)
      .Field("loadingText", &LoadingScreen::loadingText)
      .Field("progressBar", &LoadingScreen::progressBar)
      .Field("loadingPriority", &LoadingScreen::loadingPriority)
      .Field("waitOnLoadEnd", &LoadingScreen::waitOnLoadEnd)
      .Field("fadeDuration", &LoadingScreen::fadeDuration);
});
