/*
 * Keeps the catalogue and the player's progress together in AllLevels and shows them as the level
 * list. Awake loads the catalogue before the save, because the merge reaches only as far as the
 * levels already present. The list is built shortly after Start, one prefab entry per level, and
 * SetUpLevel fills each entry then and again on later refreshes. An entry is found again by its
 * child position, which must equal its level index, so the list container must hold no other
 * children before or between the entries.
 */
#include "game/progress/LevelsManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/LevelUI.h"
#include "game/level/LevelManager.h"
#include "game/progress/LevelCatalog.h"
#include "game/progress/SaveCodec.h"
#include "game/progress/SaveFiles.h"

using namespace engine;

namespace {
// A missing object is skipped, here and in SetText, so a prefab without an overlay or a label
// still gets the rest of its entry filled.
void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
void SetText(GameObject* o, const std::string& value) {
  if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->text = value;
}
bool OnPhone(const GameManager* gm) { return gm && (gm->platform == "android" || gm->platform == "ios"); }
}  // namespace

void LevelsManager::Awake() {
  auto catalog = LoadLevelCatalog();
  // A failed catalogue is only logged. With no levels in AllLevels, the merge and the list loops
  // simply have nothing to do.
  if (!catalog) log::Error(catalog.error());
  else AllLevels = std::move(catalog.value());
  LoadLevels();
}

void LevelsManager::Start() { StartRoutine(SpawnAfterTwoFrames()); }

// The hub's screens and managers are all awake and started by then.
Routine LevelsManager::SpawnAfterTwoFrames() {
  co_await EndOfFrame{};
  co_await NextFrame{};
  co_await EndOfFrame{};
  _gm = GameManager::gm;
  SpawnLevels();
}

void LevelsManager::LoadLevels() {
  auto saved = SaveFiles::Load<std::vector<save::LevelData>>(SaveFiles::kLevels, save::DecodeLevelsData);
  if (!saved) return;
  // Entries beyond the catalogue are ignored; a shorter file leaves the remaining levels as they are.
  for (size_t i = 0; i < AllLevels.size() && i < saved->size(); ++i) ApplySavedProgress(AllLevels[i], (*saved)[i]);
}

void LevelsManager::SaveLevels() {
  GameManager* gm = GameManager::gm.get();
  // -1 matches no index, so without a game manager each level keeps the lines it has.
  int current = gm ? gm->CurrentLevel : -1;
  LevelManager* lm = gm ? gm->_lm.get() : nullptr;
  std::vector<save::LevelData> data;
  data.reserve(AllLevels.size());
  for (size_t i = 0; i < AllLevels.size(); ++i) {
    // The lines being played go into the record as well as the file, so AllLevels agrees with what
    // is written.
    if (static_cast<int>(i) == current && lm) AllLevels[i].LevelLines = lm->LevelLines;
    data.push_back(SavedProgressOf(AllLevels[i]));
  }
  SaveFiles::Write(SaveFiles::kLevels, save::EncodeLevelsData(data));
  ++saveCount;
}

GameObject* LevelsManager::FindLevelTransformByIndex(int levelIndex) const {
  GameObject* list = _gm && _gm->LevelMenuCanvas ? _gm->LevelMenuCanvas->Find(kListPath) : nullptr;
  if (!list || levelIndex < 0 || static_cast<size_t>(levelIndex) >= list->childCount()) return nullptr;
  return list->GetChild(static_cast<size_t>(levelIndex));
}

void LevelsManager::SpawnLevels() {
  if (spawned_) return;
  if (!_gm) _gm = GameManager::gm;
  GameObject* list = _gm && _gm->LevelMenuCanvas ? _gm->LevelMenuCanvas->Find(kListPath) : nullptr;
  if (!list || !LevelPrefab.valid()) {
    // Names the missing part; when both are missing, the container is the one reported.
    log::Warning(std::string("the level list has no ") + (list ? "entry template" : "container LevelMenuCanvas/") +
                 (list ? "" : kListPath) + ": no level entries");
    return;
  }
  // Set only past the checks above, so a call that found no container or template can be repeated
  // later.
  spawned_ = true;
  bool adLoaded = _gm->_ads && _gm->_ads->RewardedAdLoaded();
  Ref<LevelUI> lui = _gm->_lui;
  for (int i = 0; i < static_cast<int>(AllLevels.size()); ++i) {
    GameObject* entry = Instantiate(LevelPrefab, {}, 0, list);
    if (!entry) return;
    entry->name = "Level" + std::to_string(i + 1);
    // The listener copies lui and i because both locals are gone by the time of a click, and lui
    // is tested at the click itself.
    if (Button* button = entry->GetComponent<Button>())
      button->onClick.AddListener([lui, i] {
        if (lui) lui->LoadLevelFromList(i);
      });
    SetUpLevel(true, entry, i, adLoaded);
  }
}

void LevelsManager::SetUpLevel(bool FirstTime, Ref<GameObject> level, int levelIndex, bool adLoaded) {
  if (levelIndex < 0 || levelIndex >= static_cast<int>(AllLevels.size())) return;
  GameObject* entry = level ? level.get() : FindLevelTransformByIndex(levelIndex);
  if (!entry) return;  // the list is not built yet: it is filled when it is
  Level& record = AllLevels[levelIndex];
  // The first level needs no opener: its button and lock overlays stay as the prefab has them.
  if (levelIndex > 0) {
    // The previous level becomes an opener on the first fill only; passing true again would append
    // it twice. Index 3 with openers {0} ends up with {0, 2}, and completing either one opens it.
    if (FirstTime) record.UnlockedByLevels.push_back(levelIndex - 1);
    bool opened = false;
    for (int opener : record.UnlockedByLevels)
      if (opener >= 0 && opener < static_cast<int>(AllLevels.size()) && AllLevels[opener].Completed) {
        opened = true;
        break;
      }
    // The ad lock is shown only on a level that progress has already opened, on a phone, while an
    // ad is ready. The button follows `opened` alone, so it stays clickable under this overlay.
    bool needsAd = opened && adLoaded && OnPhone(_gm.get()) && record.HasToBeUnlocked && !record.Unlocked;
    if (Button* button = entry->GetComponent<Button>()) button->interactable = opened;
    Show(entry->FindChild("LockedOverlay1"), !opened);
    Show(entry->FindChild("LockedOverlay2"), needsAd);
  }
  SetText(entry->Find("LeftSide/LevelNr"), std::to_string(levelIndex + 1));
  if (GameObject* background = entry->Find("BackgroundRight/Background"))
    if (Image* image = background->GetComponent<Image>()) image->color = record.LevelListColor;
  // Stars are switched on here but not off: a result of 2 activates children 0 and 1, and the
  // others keep the state they had.
  int stars = StarsGotAmount(levelIndex);
  if (GameObject* holder = entry->Find("LeftSide/ActiveStars"))
    for (size_t k = 0; k < holder->childCount(); ++k)
      if (stars - 1 >= static_cast<int>(k)) holder->GetChild(k)->SetActive(true);
  // The last catalogue entry closes the list: it shows TheEnd in place of score and time.
  if (levelIndex >= static_cast<int>(AllLevels.size()) - 1) {
    Show(entry->Find("RightSide/ScoreHolder"), false);
    Show(entry->Find("RightSide/TimeHolder"), false);
    Show(entry->Find("RightSide/TheEnd"), true);
    return;
  }
  SetText(entry->Find("RightSide/ScoreHolder/Score"), std::to_string(record.BestScore));
  SetText(entry->Find("RightSide/TimeHolder/Time"), FormatTime(record.BestTime));
}

std::string LevelsManager::FormatTime(float seconds) { return LevelManager::FloatToTimeString(seconds); }

int LevelsManager::StarsGotAmount(int LevelIndex) const {
  if (LevelIndex < 0 || LevelIndex >= static_cast<int>(AllLevels.size())) return 0;
  const Level& level = AllLevels[LevelIndex];
  if (!level.Completed) return 0;
  int p = level.ConfirmedPickups;
  // The highest threshold is tested first, since a count that earns three stars also meets the
  // lower two. With thresholds 2, 4 and 6, five pickups give 2.
  if (p >= level.Star3Threshold) return 3;
  if (p >= level.Star2Threshold) return 2;
  if (p >= level.Star1Threshold) return 1;
  return 0;
}

void LevelsManager::RefreshUnlockedLevels() {
  if (!_gm) _gm = GameManager::gm;
  bool adLoaded = _gm && _gm->_ads && _gm->_ads->RewardedAdLoaded();
  // One completed opener is enough, hence the break. The previous level is among the openers only
  // once SpawnLevels has run, so an earlier call sees just those named in the catalogue.
  for (int L = 0; L < static_cast<int>(AllLevels.size()); ++L)
    for (int opener : AllLevels[L].UnlockedByLevels)
      if (opener >= 0 && opener < static_cast<int>(AllLevels.size()) && AllLevels[opener].Completed) {
        if (!AllLevels[L].Completed) SetUpLevel(false, nullptr, L, adLoaded);
        break;
      }
}

// An empty ticket means there is no video to wait for, and the level is unlocked without a pause.
Routine LevelsManager::WaitTillWatchesAd(int levelIndex, AdTicket video) {
  if (video) {
    const AdTicket& shown = video;  // the condition must not own a handle (see Routine.h)
    co_await WaitUntil{[&shown] { return shown->ended(); }};
  }
  if (levelIndex >= 0 && levelIndex < static_cast<int>(AllLevels.size())) AllLevels[levelIndex].Unlocked = true;
  SaveLevels();
  if (TransferToLevel) {
    // Cleared before the level is loaded, so one request leads to one transfer.
    TransferToLevel = false;
    // _gm is filled in by the list code, which may not have run yet, so the global one stands in
    // for it.
    GameManager* gm = _gm ? _gm.get() : GameManager::gm.get();
    if (gm && gm->_lui) gm->_lui->LoadLevel(levelIndex);
  }
}

ENGINE_REGISTER_COMPONENT(LevelsManager, [](FieldTable<LevelsManager>& t) { t.Field("LevelPrefab", &LevelsManager::LevelPrefab); });
