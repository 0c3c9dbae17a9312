/*
 * Carries out what the level screens' buttons, triggers and keys ask for: starting the ride,
 * tilting, pausing, changing level and collecting the accessory drop. It works on the canvases and
 * managers held by the hub, which Start fetches, so handlers do nothing while there is no hub.
 * Play moves the phase from drawing to playing and swaps the two screens in a routine. Scene
 * changes from here go through LoadSceneNum, which checks the number and ends a pause first.
 * Screen files name the handlers as text, and Handler turns a name into a call.
 */
#include "game/core/LevelUI.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/SceneChange.h"
#include "game/drawing/Drawing.h"
#include "game/drawing/Ink.h"
#include "game/level/LevelManager.h"
#include "game/progress/LevelsManager.h"
#include "game/level/LevelRecord.h"
#include "game/progress/Catalogues.h"
#include "game/progress/ShopManager.h"
#include "game/progress/StoredKeys.h"
#include "game/rider/BallShooter.h"
#include "game/rider/Movement.h"
#include "game/social/Ads.h"

using namespace engine;

namespace {
// This helper and the ones below accept null and missing components and then do nothing, so screen
// code need not check each child.
GameObject* Child(const Ref<GameObject>& screen, const char* path) { return screen ? screen->Find(path) : nullptr; }
void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
void SetText(const Ref<GameObject>& holder, const std::string& value) {
  if (!holder) return;
  if (Text* t = holder->GetComponent<Text>()) t->text = value;
}
Animator* AnimatorOf(const Ref<GameObject>& o) { return o ? o->GetComponent<Animator>() : nullptr; }
void SetInteractable(GameObject* o, bool on) {
  if (!o) return;
  if (Button* b = o->GetComponent<Button>()) b->interactable = on;
}
void SetTriggerEnabled(GameObject* o, bool on) {
  if (!o) return;
  if (EventTrigger* t = o->GetComponent<EventTrigger>()) t->SetEnabled(on);
}
// Counting upwards works as long as Destroy leaves the child in its parent's list during the loop.
// If children left at once, the next one would slide into the freed index and be skipped.
void DestroyChildren(GameObject* o) {
  if (!o) return;
  for (size_t i = 0; i < o->childCount(); ++i) Engine::Get().Destroy(o->GetChild(i));
}
void PlayUiSound() {
  if (GameManager::gm && GameManager::gm->_som) GameManager::gm->_som->PlaySfx("UISFX");
}
}  // namespace

void LevelUI::Start() {
  _gm = GameManager::gm;
  if (!_gm) return;
  _lm = _gm->_lm;
  _gm->ScoreText = Child(_gm->GameplayCanvas, "Score/ScoreText");
  // This component stays with the hub while the level manager can change with the scene, so the
  // copy in _lm is renewed after each load.
  Engine::Get().scenes().AddSceneLoaded(this, [this](Scene&) {
    if (_gm) _lm = _gm->_lm;
  });
  registered_ = true;
  // Brings back a badge that was still showing when the preference was last stored.
  if (PlayerPrefs::GetInt(StoredKeys::kShowBadge) == 1) Badge(true);
}

void LevelUI::OnDestroy() {
  if (registered_) Engine::Get().scenes().RemoveSceneLoaded(this);
}

void LevelUI::Draw() {
  if (!_gm) return;
  _gm->LevelState = "drawing";
  if (_gm->DrawingCanvas) _gm->DrawingCanvas->SetActive(true);
}

void LevelUI::Play() {
  // A second press during the ride is ignored; otherwise the remaining ink would be added to the
  // score again and the rider boosted twice.
  if (!_gm || _gm->LevelState == "playing") return;
  _lm = _gm->_lm;
  PlayUiSound();
  // A stroke still under the finger becomes solid and is paid for before the rider can meet it.
  if (_lm && _lm->Drawing) _lm->Drawing->FinishStroke();
  _gm->LevelState = "playing";
  if (_lm) _lm->CameraFollow = true;
  StartRoutine(SwapScreens());
  if (_lm) _lm->StartTime = Time::time();
  // Has to follow FinishStroke, because the ink still left is turned into score here and an open
  // stroke must be paid for first.
  RefreshScore(true);
  // The body is released from its constraints first, so it is free to move by the time Boost runs.
  if (GameObject* scooter = Engine::Get().FindWithTag("Scooter")) {
    if (auto* body = scooter->GetComponent<Rigidbody2D>()) body->ClearConstraints();
    if (auto* rider = scooter->GetComponent<Movement>()) rider->Boost();
  }
  if (!_lm || !_lm->FinalLevel)
    for (GameObject* o : Engine::Get().FindGameObjectsWithTag("BallShooter"))
      if (auto* shooter = o->GetComponent<BallShooter>()) shooter->StartShooting();
}

// Acts once per ride: a rider that has already dismounted is left alone.
void LevelUI::Dismount() {
  if (_gm && _gm->_m && !_gm->_m->Dismounted) _gm->_m->Dismount();
}
// Tilting is a flag held between press and release. The Start handler sets it and the matching
// Stop handler clears it, so a trigger needs both wired or the tilt stays on.
void LevelUI::StartTiltRight() {
  if (_gm && _gm->_m) _gm->_m->TiltingRight = true;
}
void LevelUI::StopTiltRight() {
  if (_gm && _gm->_m) _gm->_m->TiltingRight = false;
}
void LevelUI::StartTiltLeft() {
  if (_gm && _gm->_m) _gm->_m->TiltingLeft = true;
}
void LevelUI::StopTiltLeft() {
  if (_gm && _gm->_m) _gm->_m->TiltingLeft = false;
}

// Plays the change from the drawing screen to the gameplay screen, and hides the drawing screen
// only once the gameplay animation has run through.
Routine LevelUI::SwapScreens() {
  // Own copies of the handles, since the routine uses the drawing screen again after a wait during
  // which the hub may have gone.
  Ref<GameObject> gameplay = _gm->GameplayCanvas;
  Ref<GameObject> drawing = _gm->DrawingCanvas;
  if (gameplay) gameplay->SetActive(true);
  if (Animator* a = AnimatorOf(gameplay)) a->SetBool("OpenGameplay", true);
  if (Animator* a = AnimatorOf(drawing)) a->SetBool("OpenGameplay", true);
  // At 15 steps of 255 per frame, a fully opaque icon is gone after 17 frames.
  for (const char* icon : {"Clear/ClearIcon", "Undo/UndoIcon", "Redo/RedoIcon"})
    if (GameObject* o = Child(drawing, icon))
      if (Image* img = o->GetComponent<Image>()) StartRoutine(FadeOut(img, 15));
  // The hub is checked again on each test. A missing hub or animator ends the wait, so the routine
  // cannot hang on it.
  co_await WaitUntil{[this] {
    Animator* a = _gm ? AnimatorOf(_gm->GameplayCanvas) : nullptr;
    return !a || a->GetNormalizedTime(0) >= 1.0f;
  }};
  if (drawing) drawing->SetActive(false);
}

// Lowers the alpha by speed (in 255ths) each frame and ends exactly on 0. With speed 100 the
// values are 255, 155, 55, then the last step shrinks to 55. Speed must be above 0 or the loop
// would not end. A picture destroyed midway ends it too.
Routine LevelUI::FadeOut(Ref<Image> picture, int speed) {
  while (picture && picture->color.a > 0) {
    int alpha = static_cast<int>(std::lround(picture->color.a * 255.0f));
    if (alpha < speed) speed = alpha;
    picture->color.a = static_cast<float>(alpha - speed) / 255.0f;
    co_await NextFrame{};
  }
}

void LevelUI::ClearDrawing() {
  if (_lm && _lm->Drawing) _lm->Drawing->ClearAll();
}
void LevelUI::UndoDrawing() {
  if (_lm && _lm->Drawing) _lm->Drawing->Undo();
}
void LevelUI::RedoDrawing() {
  if (_lm && _lm->Drawing) _lm->Drawing->Redo();
}

// Reads the level manager from the hub again so the figure belongs to the current level; without a
// drawing it shows 0.
void LevelUI::RefreshMaterialAmount() {
  if (!_gm) return;
  _lm = _gm->_lm;
  SetText(_gm->MaterialText, std::to_string(_lm && _lm->Drawing ? _lm->ink.left() : 0));
}

// The listener captures a Ref and tests it, so an Ink that outlives this component finds nothing
// to call.
void LevelUI::FollowInk(Ink& ink) {
  Ref<LevelUI> self = this;
  ink.Listen([self] {
    if (self) self->RefreshMaterialAmount();
  });
}

// With start true the ink left is added to the score before it is shown: a score of 0 with 120
// left becomes 120. This must happen once per ride, so calls that just redraw pass false.
void LevelUI::RefreshScore(bool start) {
  if (!_gm || !_lm) return;
  if (start && _lm->Drawing)
    _lm->Score = static_cast<int>(std::min<long long>(std::numeric_limits<int>::max(), _lm->Score + _lm->ink.left()));
  SetText(_gm->ScoreText, std::to_string(_lm->Score));
}

void LevelUI::Pause() {
  // Pausing twice would store a time scale of 0 in LastTimeScale, and Resume would then leave the
  // game frozen.
  if (!_gm || _gm->Paused) return;
  if (_gm->PauseCanvas) _gm->PauseCanvas->SetActive(true);
  if (Animator* a = AnimatorOf(_gm->PauseCanvas)) a->SetBool("OpenPause", true);
  _gm->Paused = true;
  LastTimeScale = Time::timeScale();
  Time::SetTimeScale(0);
}

void LevelUI::Resume() {
  if (!_gm) return;
  if (_gm->PauseCanvas) _gm->PauseCanvas->SetActive(false);
  _gm->Paused = false;
  Time::SetTimeScale(LastTimeScale);
}

void LevelUI::Restart() {
  PlayUiSound();
  // Loads the active scene again, through LoadSceneNum so that restarting from the pause window
  // also resumes.
  LoadSceneNum(Engine::Get().activeScene().buildIndex());
}

// Opens a level by its index in AllLevels, with -1 for the one after the current. A gated level
// first tries to show a video and is then loaded by the level list's wait; the rest are loaded
// here.
void LevelUI::LoadLevel(int levelIndex) {
  if (!_gm) return;
  PlayUiSound();
  if (levelIndex == -1) levelIndex = _gm->CurrentLevel + 1;
  bool adReady = _gm->_ads && _gm->_ads->RewardedAdLoaded();
  LevelsManager* lms = _gm->_lms.get();
  // Null for an index outside the list, such as the one after the last level; nothing is unlocked
  // then, and LoadSceneNum decides whether such a scene exists.
  Level* target = lms && levelIndex >= 0 && levelIndex < static_cast<int>(lms->AllLevels.size())
                      ? &lms->AllLevels[levelIndex]
                      : nullptr;
  // Gated means the level asks to be unlocked and has not been yet.
  bool gated = target && target->HasToBeUnlocked && !target->Unlocked;
  if (gated && !_gm->AdsDisabled && adReady)
    if (AdTicket video = _gm->_ads->ShowAd()) {
      lms->TransferToLevel = true;
      // Started on the levels manager, not on this component, so the wait belongs to the object
      // that handles the unlocking.
      lms->StartRoutine(lms->WaitTillWatchesAd(levelIndex, video));
      return;  // the level list's ad wait loads the level once this video has ended
    }
  // Without a video to show (ads off, none ready, or the plain one not ready) the level opens and stays open.
  if (target && (_gm->AdsDisabled || !adReady || gated) && !target->Unlocked) {
    // Reached for a gated level whose video could not be shown, and for any locked level when ads
    // are off or none is ready. A locked level that is not gated, with a video ready, is loaded
    // without being marked.
    target->Unlocked = true;
    lms->SaveLevels();
  }
  Time::SetTimeScale(1);
  // The build lists OtherScenes scenes before the levels: with 3 of them, level index 0 is scene 3
  // and index 6 is scene 9.
  LoadSceneNum(levelIndex + _gm->OtherScenes);
  _gm->CurrentLevel = levelIndex;
}

void LevelUI::LoadSceneNum(int num) {
  // The range is checked before anything changes, so a refused number leaves the pause window and
  // the time scale alone. With 28 scenes, 0 to 27 are accepted.
  int count = Engine::Get().scenes().sceneCountInBuildSettings();
  if (num < 0 || num >= count) {
    log::Warning("Can't load scene num " + std::to_string(num) + ", the build has " + std::to_string(count) + " scenes");
    return;
  }
  // Every way out of the pause window resumes (a key press included), or the next level would start
  // with the game marked paused and the pause button dead.
  if (_gm && _gm->Paused) Resume();
  SceneChange::Load(num);
}

// Puts the hub's screens back to how a level starts. They outlive the scene, so whatever the last
// level showed, hid or disabled would otherwise carry over.
void LevelUI::ResetUI() {
  if (!_gm) return;
  GameManager& gm = *_gm;
  if (Animator* a = AnimatorOf(gm.DrawingCanvas); a && a->isActiveAndEnabled()) {
    a->SetTrigger("ChangingScene");
    a->SetBool("OpenMenu", false);
  }
  Show(Child(gm.DrawingCanvas, "Menu"), false);
  for (const char* c : {"Material", "Clear", "Undo", "Redo"}) Show(Child(gm.DrawingCanvas, c), true);

  if (gm.GameplayCanvas) gm.GameplayCanvas->SetActive(false);
  // Needed after the final level, which hides the score.
  Show(Child(gm.GameplayCanvas, "Score"), true);
  Show(Child(gm.GameplayCanvas, "Dismount"), true);
  Show(Child(gm.GameplayCanvas, "Dismount/Overlay"), false);
  SetInteractable(Child(gm.GameplayCanvas, "Dismount/TouchDetect"), true);
  for (const char* side : {"RotateLeft", "RotateRight"}) {
    std::string s = side;
    Show(Child(gm.GameplayCanvas, side), true);
    Show(Child(gm.GameplayCanvas, (s + "/Overlay").c_str()), false);
    SetTriggerEnabled(Child(gm.GameplayCanvas, (s + "/TouchDetect").c_str()), true);
  }
  SetInteractable(Child(gm.GameplayCanvas, "Retry/TouchDetect"), true);

  if (gm.PauseCanvas) gm.PauseCanvas->SetActive(false);
  if (gm.CompletedCanvas) gm.CompletedCanvas->SetActive(false);
  for (const char* c : {"LeftSide/ScoreBlock/Info", "LeftSide/ScoreBlock/Best", "LeftSide/ScoreBlock/StarsHolder/Star1",
                        "LeftSide/ScoreBlock/StarsHolder/Star2", "LeftSide/ScoreBlock/StarsHolder/Star3",
                        "LeftSide/AccessoriesDrop"})
    Show(Child(gm.CompletedCanvas, c), false);
  if (GameObject* block = Child(gm.CompletedCanvas, "LeftSide/ScoreBlock"))
    if (auto* rect = block->GetComponent<RectTransform>()) {
      // Giving both offsets the same value shifts the block by 240 units and leaves its size to
      // the anchors.
      rect->SetOffsetMin({0, -240});
      rect->SetOffsetMax({0, -240});
    }
  // Hiding the screen does not empty it: the old drop and player entries would still be there the
  // next time it opens.
  DestroyChildren(Child(gm.CompletedCanvas, "LeftSide/AccessoriesDrop/Drop"));
  DestroyChildren(Child(gm.CompletedCanvas, "RightSide/PlayersList/Content"));
  Show(Child(gm.CompletedCanvas, "RightSide/Continue/PlayIcon"), true);
  Show(Child(gm.CompletedCanvas, "RightSide/Continue/AdIcon"), false);

  for (auto* screen : {&gm.EndingCanvas, &gm.ShopCanvas, &gm.LevelMenuCanvas, &gm.SettingsCanvas})
    if (*screen) (*screen)->SetActive(false);
}

void LevelUI::Badge(bool display) {
  // Stored even without a hub, so Start can show the badge later.
  PlayerPrefs::SetInt(StoredKeys::kShowBadge, display ? 1 : 0);
  if (!_gm) return;
  Show(Child(_gm->DrawingCanvas, "Menu/Shop/Badge"), display);
  Show(Child(_gm->DrawingCanvas, "MenuButton/Badge"), display);
}

void LevelUI::Rate() {
  PlayerPrefs::SetInt(StoredKeys::kRate, 1);
  if (_gm) OpenLink(_gm->AppLink);
}

void LevelUI::OpenLink(const std::string& link) {
  if (!link.empty()) Application::OpenURL(link);  // which logs why a link can't be opened
}

void LevelUI::CollectAccessories(bool adLoaded) {
  if (!_gm) return;
  PlayUiSound();
  // The ticket stays empty when ads are off, none is loaded or there is no Ads component; the
  // routine then hands out the drop without a wait.
  AdTicket video = adLoaded && !_gm->AdsDisabled && _gm->_ads ? _gm->_ads->ShowRewardedAd() : nullptr;
  // A new press replaces a wait left behind by a skipped video, so one drop is collected once.
  CollectDropCo.Stop();
  CollectDropCo = StartRoutine(WaitTillWatchesDropAd(video));
}

// Collects the current level's drop, after the video when there is one. The ticket is a by-value
// parameter, so it lives in the coroutine's frame and the reference taken below stays valid
// through the wait.
Routine LevelUI::WaitTillWatchesDropAd(AdTicket video) {
  if (video) {
    const AdTicket& shown = video;  // the condition must not own a handle (see Routine.h)
    co_await WaitUntil{[&shown] { return shown->ended(); }};
    if (!video->watched()) co_return;  // skipped or failed: nothing is collected; the panel stays
  }
  // The hub is tested again because it may have gone during the wait.
  if (!_gm) co_return;
  Show(Child(_gm->CompletedCanvas, "LeftSide/AccessoriesDrop"), false);
  ShopManager* shop = _gm->_sm.get();
  Level* level = CurrentLevelRecord();
  if (shop && level)
    for (const std::string& name : level->AccessoriesDrop) {
      // One index serves both the collected flags and the rows of the shop's list, so the two must
      // keep the same order. Names that are unknown or beyond the flags are skipped.
      int i = Accessories::GetIndexByName(name);
      if (i < 0 || i >= static_cast<int>(shop->AccessoriesCollectedData.size())) continue;
      shop->AccessoriesCollectedData[i] = true;
      // The row is updated only when the shop has been opened; the flag set above is what counts
      // for saving.
      if (shop->ShopOpened && shop->AccessoriesContent && i < static_cast<int>(shop->AccessoriesContent->childCount()))
        Show(shop->AccessoriesContent->GetChild(i)->FindChild("Uncollected"), false);
    }
  if (video) {
    // Watching the drop's video also opens the next level.
    LevelsManager* lms = _gm->_lms.get();
    // After the last level there is no next entry, and the range test below skips the unlocking.
    int next = _gm->CurrentLevel + 1;
    if (lms && next >= 0 && next < static_cast<int>(lms->AllLevels.size())) {
      lms->AllLevels[next].Unlocked = true;
      lms->SaveLevels();
    }
    Show(Child(_gm->CompletedCanvas, "RightSide/Continue/PlayIcon"), true);
    Show(Child(_gm->CompletedCanvas, "RightSide/Continue/AdIcon"), false);
  }
  if (shop) {
    // Runs after the flags are set, so both the achievement check and the save see the new
    // accessories.
    shop->CheckAchievements();
    shop->SaveAccessories();
  }
}

// Lists the names that Handler answers to, including the menu's. The list and the chain of
// comparisons in Handler are separate, so a new handler needs an entry in both.
const std::vector<std::string>& LevelUI::HandlerNames() {
  static const std::vector<std::string> names = {"Play",   "ClearDrawing", "UndoDrawing", "RedoDrawing",
                                                 "Pause",  "Resume",       "Restart",     "NextLevel",
                                                 "Dismount", "StartTiltRight", "StopTiltRight", "StartTiltLeft",
                                                 "StopTiltLeft", "MuteOrUnmuteMusic", "MuteOrUnmuteSound",
                                                 "PlayUISfx"};
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const std::vector<std::string> all = [] {
    std::vector<std::string> v = names;
    for (const std::string& n : MenuHandlerNames()) v.push_back(n);
    return v;
  }();
  return all;
}

// Turns a name from a screen file into a callable. Names not matched here are passed to
// MenuHandler, whose result is returned as it is.
std::function<void()> LevelUI::Handler(const std::string& name) {
  Ref<LevelUI> self = this;
  // Binds a method without arguments to a Ref that is tested at each press, so a button that
  // outlives this component does nothing.
  auto call = [self](void (LevelUI::*method)()) {
    return [self, method] {
      if (self) (self.get()->*method)();
    };
  };
  if (name == "Play") return call(&LevelUI::Play);
  if (name == "ClearDrawing") return call(&LevelUI::ClearDrawing);
  if (name == "UndoDrawing") return call(&LevelUI::UndoDrawing);
  if (name == "RedoDrawing") return call(&LevelUI::RedoDrawing);
  if (name == "Pause") return call(&LevelUI::Pause);
  if (name == "Resume") return call(&LevelUI::Resume);
  if (name == "Restart") return call(&LevelUI::Restart);
  if (name == "Dismount") return call(&LevelUI::Dismount);
  if (name == "StartTiltRight") return call(&LevelUI::StartTiltRight);
  if (name == "StopTiltRight") return call(&LevelUI::StopTiltRight);
  if (name == "StartTiltLeft") return call(&LevelUI::StartTiltLeft);
  if (name == "StopTiltLeft") return call(&LevelUI::StopTiltLeft);
  // The music and sound toggles and the plain interface sound belong to the audio managers.
  if (name == "MuteOrUnmuteMusic")
    return [] {
      // The manager is looked up at the press, not when the button is wired, so the order in which
      // they wake does not matter.
      if (GameManager::gm && GameManager::gm->_mm) GameManager::gm->_mm->MuteOrUnmuteMusic();
    };
  if (name == "MuteOrUnmuteSound")
    return [] {
      if (GameManager::gm && GameManager::gm->_som) GameManager::gm->_som->MuteOrUnmuteSound();
    };
  if (name == "PlayUISfx")
    return [] {
      if (GameManager::gm && GameManager::gm->_som) GameManager::gm->_som->PlayUISfx();
    };
  if (name == "NextLevel")
    return [self] {
      // LoadLevel takes an argument, so it cannot go through call; -1 asks for the level after the
      // current one.
      if (self) self->LoadLevel(-1);
    };
  return MenuHandler(name);
}

// Registered without a field table: what it works on comes from the hub at run time.
ENGINE_REGISTER_COMPONENT(LevelUI, nullptr);
