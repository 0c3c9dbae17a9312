// Closing a completed run: the completed (or ending) screen, stars, bests, the accessory drop, the
// statistics post, the leaderboard, the pop-up or ad chance, and the save.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"
#include "game/level/LevelManager.h"
#include "game/level/LevelRecord.h"
#include "game/level/PopupChance.h"
#include "game/online/Leaderboard.h"
#include "game/progress/Catalogues.h"
#include "game/progress/LevelsManager.h"
#include "game/progress/PlayerManager.h"
#include "game/progress/ShopManager.h"
#include "game/progress/StoredKeys.h"
#include "game/social/Ads.h"
#include "game/social/PopupsManager.h"

using namespace engine;

namespace {
constexpr char kMissedStarsInfo[] = "PICK UP MORE COLLECTABLES";
constexpr float kStarDelays[3] = {0, 0.25f, 0.5f};  // real seconds
// Compared with CurrentLevel, which counts from zero, so the sixth level is the first that can
// show a pop-up or an ad here.
constexpr int kFirstLevelWithPopups = 5;
constexpr int kAdChanceAbove = 5;  // of 0..100
constexpr float kAdDelay = 0.3f;
constexpr int kShareCooldownAfterShown = 2;
constexpr int kRateCooldownAfterShown = 3;

// An empty handle gives null, and Show and SetText ignore null, so a screen that lacks one of
// these parts skips that step and the rest of the closing still runs.
GameObject* Child(const Ref<GameObject>& o, const std::string& path) { return o ? o->Find(path) : nullptr; }
void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
void SetText(GameObject* o, const std::string& value) {
  if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->text = value;
}
void OpenScreen(const Ref<GameObject>& screen) {
  if (!screen) return;
  screen->SetActive(true);
  if (auto* a = screen->GetComponent<Animator>()) a->SetBool("OpenFinish", true);
}
void SetEdgeOffsets(GameObject* o, Vector2 offset) {
  if (auto* rect = o ? o->GetComponent<RectTransform>() : nullptr) {
    rect->SetOffsetMin(offset);
    rect->SetOffsetMax(offset);
  }
}
bool OnPhone(const GameManager& gm) { return gm.platform == "android" || gm.platform == "ios"; }
// The run is over, so its tilt and dismount buttons go: the ending window is smaller than the
// screen and left them showing around it, and tilt-forward peeked out beside Continue.
void HideRunControls(const GameManager& gm) {
  for (const char* button : {"Dismount", "RotateLeft", "RotateRight"}) Show(Child(gm.GameplayCanvas, button), false);
}
}  // namespace

// Negative times count as zero. Minutes are not carried into hours: 75.5 gives "01:15.50" and 3600
// gives "60:00.00".
std::string LevelManager::FloatToTimeString(float time) {
  double t = std::max(0.0, static_cast<double>(time));
  long long whole = static_cast<long long>(t);
  // A float holds 4.2 as 4.1999998: without the allowance a time typed as 4.2 (the house roster, a
  // friend's result) would show 4.19. The cut still never reaches 100.
  constexpr double kFloatAllowance = 1e-3;  // hundredths; float error up to ~10 minutes is below it
  // For 4.2 the fraction times 100 is about 19.99998; the allowance lifts it past 20 before the
  // cast cuts it, giving 20. The clamp covers the other end, where 4.99999 plus the allowance
  // could reach 100 and print three digits.
  int hundredths = std::clamp(static_cast<int>((t - static_cast<double>(whole)) * 100.0 + kFloatAllowance), 0, 99);
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld.%02d", whole / 60, whole % 60, hundredths);
  return text;
}

// Works on the level's record in place: the flags and bests are changed first and SaveLevels at
// the end stores them, so a new change to the record belongs before that call. The final level
// skips stars, bests, drop, post and pop-ups, but is still marked completed and saved.
void LevelManager::GameOver() {
  if (!_gm) return;
  GameManager& gm = *_gm;
  Level* level = CurrentLevelRecord();
  if (!level) {
    log::Warning("level index " + std::to_string(gm.CurrentLevel) + " is not in the level catalogue");
    return;
  }
  level->Completed = true;
  // Asked once, so the Continue icon, the drop and SetUpLevel all act on the same answer even if
  // the ad's state changes meanwhile.
  bool adLoaded = gm._ads && gm._ads->RewardedAdLoaded();
  float now = Time::time();
  RunTime = now - StartTime;
  HideRunControls(gm);

  if (FinalLevel) {
    OpenScreen(gm.EndingCanvas);
  } else {
    OpenScreen(gm.CompletedCanvas);
    const Ref<GameObject>& screen = gm.CompletedCanvas;
    int nextIndex = gm.CurrentLevel + 1;
    // Null on the last level of the catalogue. It points into AllLevels, so it must not be used
    // after that vector changes size.
    const Level* next = _lms && nextIndex < static_cast<int>(_lms->AllLevels.size()) ? &_lms->AllLevels[nextIndex] : nullptr;
    if (!gm.AdsDisabled && adLoaded && next && next->HasToBeUnlocked && !next->Unlocked) {
      Show(Child(screen, "RightSide/Continue/PlayIcon"), false);
      Show(Child(screen, "RightSide/Continue/AdIcon"), true);
    }
    if (!OnPhone(gm)) Show(Child(screen, "RightSide/Rate"), false);

    // Stars come from pickups, each threshold tested on its own.
    GameObject* info = Child(screen, "LeftSide/ScoreBlock/Info");
    GameObject* stars = Child(screen, "LeftSide/ScoreBlock/StarsHolder");
    SetText(info, kMissedStarsInfo);
    const int thresholds[3] = {Star1Threshold, Star2Threshold, Star3Threshold};
    // With 2 confirmed pickups and thresholds 1, 2 and 3, the first two stars start after 0 and
    // 0.25 seconds and the third shows the hint. One missed threshold is enough for the hint.
    for (int s = 0; s < 3; ++s) {
      if (level->ConfirmedPickups < thresholds[s])
        Show(info, true);
      else if (stars && static_cast<size_t>(s) < stars->childCount())
        StartRoutine(TurnOnStar(stars->GetChild(s), kStarDelays[s]));
    }

    SetText(Child(screen, "LeftSide/ScoreBlock/ScoreText"), std::to_string(Score));
    SetText(Child(screen, "LeftSide/ScoreBlock/TimeText"), FloatToTimeString(RunTime));

    GameObject* best = Child(screen, "LeftSide/ScoreBlock/Best");
    bool newBestScore = false;
    if (level->BestScore < Score) {
      // The total grows only by the improvement: an old best of 300 and a score of 450 add 150. It
      // must run before BestScore is overwritten, or the difference would be zero. The sum is made
      // in 64 bits and then saturated, so it cannot wrap.
      PlayerPrefs::SetInt(StoredKeys::kTotalScore,
                          mathf::SaturateToInt(static_cast<long long>(PlayerPrefs::GetInt(StoredKeys::kTotalScore)) +
                                               Score - level->BestScore));
      level->BestScore = Score;
      Show(best, true);
      newBestScore = true;
    }
    bool newResult = newBestScore;
    // A BestTime of 0 means no time is recorded yet, so a first run counts as a new result even
    // with a score of 0. An equal time does not count.
    if (level->BestTime == 0 || RunTime < level->BestTime) {
      level->BestTime = RunTime;
      Show(best, true);
      newResult = true;
    }
    Drop(adLoaded);
    if (newResult && gm._pm) StartRoutine(gm._pm->PostLevelInfo(gm.CurrentLevel + 1));

    if (gm._lb) gm._lb->CreateLeaderboard();

    bool lastInCatalogue = _lms && gm.CurrentLevel == static_cast<int>(_lms->AllLevels.size()) - 1;
    if (gm.CurrentLevel >= kFirstLevelWithPopups && !lastInCatalogue) {
      bool popupShown = false;
      if (newResult) {
        // The random number is drawn only when there are candidates, and ChoosePopup may still
        // pick none; popupShown then stays false and the ad below keeps its chance.
        std::vector<std::string> candidates = PopupCandidates(gm);
        if (!candidates.empty())
          if (auto kind = ChoosePopup(candidates, RandomRangeInclusive(gm.PopupRandom, 0, 100))) {
            if (gm._ppm) gm._ppm->StartRoutine(gm._ppm->SpawnPopup(*kind, "", "", 0));
            if (*kind == "share") PlayerPrefs::SetInt(StoredKeys::kShareCooldown, kShareCooldownAfterShown);
            if (*kind == "rate") PlayerPrefs::SetInt(StoredKeys::kRateCooldown, kRateCooldownAfterShown);
            popupShown = true;
          }
      }
      // Both ends are included, so 95 of the 101 possible values (6 to 100) start the ad. A pop-up
      // rules it out, so the player never gets both from one run.
      if (!popupShown && !gm.AdsDisabled && RandomRangeInclusive(gm.PopupRandom, 0, 100) > kAdChanceAbove) StartRoutine(ShowAd(kAdDelay));
    }
  }

  if (_lms) {
    _lms->SetUpLevel(false, nullptr, gm.CurrentLevel, adLoaded);
    _lms->SaveLevels();
  }
}

Routine LevelManager::TurnOnStar(Ref<GameObject> star, float delay) {
  if (!_gm || _gm->LevelState != "completed" || !star) co_return;
  // Real time, because the finish slows the game down to as little as 0.2: half a game second
  // would then last 2.5 real ones. The star may be gone after the wait, hence the second test.
  co_await WaitForSecondsRealtime{delay};
  if (!star) co_return;
  star->SetActive(true);
  Ref<Animator> anim = star->GetComponent<Animator>();
  if (anim) {
    anim->SetBool("SpawnStar", true);
    // Captures a reference to the frame's handle: the condition must not own a handle (see Routine.h).
    const Ref<Animator>& spawning = anim;
    // Ends once the star's animation has played through, or when the animator is gone, which would
    // otherwise leave the routine waiting forever. The sound comes after it.
    co_await WaitUntil{[&spawning] { return !spawning || spawning->GetNormalizedTime(0) >= 1.0f; }};
  }
  if (_gm && _gm->_som) _gm->_som->PlaySfx("UISFX");
  co_await NextFrame{};
}

Routine LevelManager::ShowAd(float delay) {
  co_await WaitForSeconds{delay};
  if (_gm && _gm->_ads) _gm->_ads->ShowAd();  // nothing waits for this video
}

// Unlocks the level's accessories that are still locked and saves each at once; the panel, badge
// and button are touched only if something new dropped. adLoaded must be the value GameOver read,
// as it decides both the collected flag and the icon.
void LevelManager::Drop(bool adLoaded) {
  if (!_gm) return;
  GameManager& gm = *_gm;
  ShopManager* shop = gm._sm.get();
  Level* level = CurrentLevelRecord();
  if (!shop || !level) return;
  if (shop->AccessoriesUnlockedData.empty()) shop->LoadAccessories();
  if (level->AccessoriesDrop.empty()) return;

  int dropped = 0;
  for (const std::string& name : level->AccessoriesDrop) {
    int i = Accessories::GetIndexByName(name);
    // The index is used in both lists below, so it must fit each of them; an unknown name is
    // logged and the remaining drops still go on.
    if (i < 0 || i >= static_cast<int>(shop->AccessoriesUnlockedData.size()) ||
        i >= static_cast<int>(shop->AccessoriesCollectedData.size())) {
      log::Warning("level drop names an unknown accessory \"" + name + "\"");
      continue;
    }
    // Replaying a level drops nothing twice, and a name listed twice counts once, since the first
    // pass has already set the flag.
    if (shop->AccessoriesUnlockedData[i]) continue;
    if (DropHolder && DropPrefab.valid())
      if (GameObject* icon = Instantiate(DropPrefab, {}, 0, DropHolder.get()))
        if (GameObject* picture = icon->FindChild("DropIcon"))
          if (auto* image = picture->GetComponent<Image>()) image->sprite = gm.GetAccessorySprite(name);
    if (shop->ShopOpened)
      if (GameObject* entry = Child(gm.ShopCanvas, "RightSide/AccessoriesMenu/AccessoriesList/Content/" + name)) {
        Show(entry->FindChild("Locked"), false);
        Show(entry->FindChild("Uncollected"), true);
      }
    shop->AccessoriesUnlockedData[i] = true;
    // Unlocked and collected are separate flags: here the accessory is collected at once only when
    // ads are disabled and no rewarded ad is loaded.
    if (gm.AdsDisabled && !adLoaded) shop->AccessoriesCollectedData[i] = true;
    shop->SaveAccessories();
    ++dropped;
  }
  if (dropped == 0) return;

  if (gm._lui) gm._lui->Badge(true);
  GameObject* panel = Child(gm.CompletedCanvas, "LeftSide/AccessoriesDrop");
  Show(panel, true);
  SetEdgeOffsets(Child(gm.CompletedCanvas, "LeftSide/ScoreBlock"), {0, 0});
  if (auto* button = panel ? panel->GetComponent<Button>() : nullptr) {
    // The panel belongs to the hub and serves every level: only this drop's press counts.
    button->onClick.RemoveAllListeners();
    // The listener stays on the button after this call returns, so it holds its own copies of the
    // handle and of adLoaded, and tests the handle when pressed.
    Ref<LevelUI> lui = gm._lui;
    button->onClick.AddListener([lui, adLoaded] {
      if (lui) lui->CollectAccessories(adLoaded);
    });
  }
  // Exactly one of the two icons is shown: the check mark whenever ads are disabled or none is
  // loaded.
  bool adIcon = !gm.AdsDisabled && adLoaded;
  Show(Child(gm.CompletedCanvas, "LeftSide/AccessoriesDrop/Collect/AdIcon"), adIcon);
  Show(Child(gm.CompletedCanvas, "LeftSide/AccessoriesDrop/Collect/CheckIcon"), !adIcon);
}
