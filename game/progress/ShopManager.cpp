/*
 * Runs the shop screen, where colours are picked per section and accessories go from earned to
 * claimed to worn. The first opening finds the screen's objects, loads the owned flags and builds
 * both lists; later openings only claim what is free, check achievements and redraw the preview.
 * Taps end in SelectColor or SelectAccessory, which store the choice in the PlayerManager, save it
 * and rebuild the preview. Flag arrays share their index with the catalogues, while list entries
 * are found by catalogue name, so both must stay in step.
 */
#include "game/progress/ShopManager.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/level/LevelRecord.h"
#include "game/progress/Catalogues.h"
#include "game/progress/PlayerManager.h"
#include "game/progress/SaveCodec.h"
#include "game/progress/SaveFiles.h"
#include "game/progress/StoredKeys.h"
#include "game/social/GooglePlayManager.h"

using namespace engine;

namespace {
constexpr std::uint8_t kTabShade = 242;         // the tabs' grey
constexpr std::uint8_t kChosenTabAlpha = 255;
// Out of 255, so a tab that is not chosen shows at about 59% opacity.
constexpr std::uint8_t kOtherTabAlpha = 150;

void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
Image* ImageOf(const Ref<GameObject>& o) { return o ? o->GetComponent<Image>() : nullptr; }
// An index outside the array reads as false, so a negative result of a name lookup or an array
// shorter than the catalogue counts as not owned.
bool At(const std::vector<bool>& flags, int i) { return i >= 0 && i < static_cast<int>(flags.size()) && flags[i]; }
}  // namespace

// A stored file replaces the defaults entirely; they apply only when Load returns nothing. With 12
// stored flags and 15 catalogue colours, the last three start unowned, even if one of them is a
// default colour.
void ShopManager::LoadColors() {
  size_t count = Colors::ColorsInfo().size();
  if (auto saved = SaveFiles::Load<std::vector<bool>>(SaveFiles::kColors, save::DecodeColorsData)) {
    ColorsData = save::FitToCatalogue(*saved, count);
    return;
  }
  ColorsData.assign(count, false);
  GameManager* gm = GameManager::gm.get();
  if (!gm) return;
  for (const auto* list : {&gm->DefaultCharacterColors, &gm->DefaultScooterColors})
    for (const std::string& name : *list)
      if (int i = Colors::GetColorIndexByName(name); i >= 0) ColorsData[i] = true;
}

void ShopManager::SaveColors() { SaveFiles::Write(SaveFiles::kColors, save::EncodeColorsData(ColorsData)); }

// Both arrays are brought to the catalogue's length, so one index is valid in either. Without a
// stored file nothing is earned or claimed.
void ShopManager::LoadAccessories() {
  size_t count = Accessories::AccessoriesInfo().size();
  if (auto saved = SaveFiles::Load<save::AccessorySave>(SaveFiles::kAccessories, save::DecodeAccessorySave)) {
    AccessoriesUnlockedData = save::FitToCatalogue(saved->AccessoriesUnlockedData, count);
    AccessoriesCollectedData = save::FitToCatalogue(saved->AccessoriesCollectedData, count);
    return;
  }
  AccessoriesUnlockedData.assign(count, false);
  AccessoriesCollectedData.assign(count, false);
}

void ShopManager::SaveAccessories() {
  // Filled by position: unlocked first, collected second. Swapping them would still compile, as
  // both have the same type.
  save::AccessorySave s{AccessoriesUnlockedData, AccessoriesCollectedData};
  SaveFiles::Write(SaveFiles::kAccessories, save::EncodeAccessorySave(s));
}

// The three states of an accessory: earned and claimed are kept here, worn is kept by the
// PlayerManager. They are independent flags, so code that needs two of them tests both.
bool ShopManager::Earned(int i) const { return At(AccessoriesUnlockedData, i); }
bool ShopManager::Claimed(int i) const { return At(AccessoriesCollectedData, i); }
bool ShopManager::Worn(int i) const { return _gm && _gm->_pm && At(_gm->_pm->PlayerAccessories, i); }

void ShopManager::PlaySfx(const char* name) const {
  if (_gm && _gm->_som) _gm->_som->PlaySfx(name);
}

// Depends on BuildAccessoryList having named each entry after its catalogue item. Null for a bad
// index or when the list or entry does not exist, so callers test the result.
GameObject* ShopManager::AccessoryEntry(int i) const {
  const auto& all = Accessories::AccessoriesInfo();
  if (!AccessoriesContent || i < 0 || i >= static_cast<int>(all.size())) return nullptr;
  return AccessoriesContent->FindChild(all[i].Name);
}

void ShopManager::OpenShop() {
  // The setup must run once, or tab listeners and list entries would be added twice. ShopOpened is
  // set only at its end, so an opening without a GameManager or canvas is tried again next time.
  if (!ShopOpened) {
    _gm = GameManager::gm;
    if (!_gm || !_gm->ShopCanvas) return;
    GameObject* screen = _gm->ShopCanvas.get();
    ColorsContent = screen->Find(kColorsPath);
    AccessoriesContent = screen->Find(kAccessoriesPath);
    HeadPreview = screen->Find("Middle/Mask/HeadPreview");
    CharacterPreview = screen->Find("Middle/Mask/CharacterPreview");
    ScooterPreview = screen->Find("Middle/Mask/ScooterPreview");
    CurrentSection = "character";
    if (PlayerManager* pm = _gm->_pm.get()) {
      SelectedCharacterColor = pm->PlayerColor;
      SelectedAccessoryColor = pm->AccessoriesColor;
      SelectedScooterColor = pm->ScooterColor;
    }
    for (int s = 0; s < 3; ++s)
      if (GameObject* tab = screen->Find(kSectionTabs[s]))
        if (Button* button = tab->GetComponent<Button>()) {
          Ref<ShopManager> self = this;
          std::string section = kSections[s];
          button->onClick.AddListener([self, section] {
            if (self) self->ChangeSection(section);
          });
        }
    // The order matters. Flags are loaded before each list reads them for its lock marks, building
    // the accessory list fills SelectedAccessories for the preview, and RefreshSelectedColor needs
    // ColorsData because SelectColor refuses a colour that is not owned.
    LoadColors();
    BuildColorList();
    LoadAccessories();
    BuildAccessoryList();
    RefreshPreviewAccessories();
    RefreshSelectedColor();
    ShopOpened = true;
  }
  if (!_gm) return;
  bool adReady = _gm->_ads && _gm->_ads->RewardedAdLoaded();
  // With no rewarded video to offer, claiming is free. This comes before the achievement check so
  // that accessories claimed just now already count.
  if (_gm->AdsDisabled || !adReady) CollectAllUnlockedAccessories();
  CheckAchievements();
  RefreshPreview();
}

void ShopManager::BuildColorList() {
  if (!ColorsContent || !ColorPrefab.valid()) {
    log::Warning("the shop has no colour list or colour entry template: no colours shown");
    return;
  }
  const auto& colors = Colors::ColorsInfo();
  for (size_t i = 0; i < colors.size(); ++i) {
    GameObject* entry = Instantiate(ColorPrefab, {}, 0, ColorsContent.get());
    if (!entry) return;
    // The name is the entry's key: SelectColor compares it with the chosen colour to place the
    // selection mark.
    entry->name = colors[i].ColorName;
    if (entry->childCount() > 0)
      if (auto* swatch = entry->GetChild(0)->GetComponent<Image>()) swatch->color = colors[i].Color;
    Show(entry->FindChild("Locked"), !At(ColorsData, static_cast<int>(i)));
    if (Button* button = entry->GetComponent<Button>()) {
      Ref<ShopManager> self = this;
      std::string name = colors[i].ColorName;
      button->onClick.AddListener([self, name] {
        if (self) self->SelectColor(name, false);
      });
    }
  }
}

void ShopManager::BuildAccessoryList() {
  if (!AccessoriesContent || !AccessoryPrefab.valid()) {
    log::Warning("the shop has no accessory list or accessory entry template: no accessories shown");
    return;
  }
  const auto& all = Accessories::AccessoriesInfo();
  for (int i = 0; i < static_cast<int>(all.size()); ++i) {
    GameObject* entry = Instantiate(AccessoryPrefab, {}, 0, AccessoriesContent.get());
    if (!entry) return;
    entry->name = all[i].Name;
    if (entry->childCount() > 0) {
      GameObject* icon = entry->GetChild(0);
      if (auto* image = icon->GetComponent<Image>()) image->sprite = _gm->GetAccessorySprite(all[i].Name);
      if (auto* rect = icon->GetComponent<RectTransform>())
        rect->sizeDelta = {static_cast<float>(all[i].IconSize), static_cast<float>(all[i].IconSize)};
    }
    // At most one of the two marks shows: Locked while not earned, Uncollected when earned but not
    // claimed, neither once claimed.
    Show(entry->FindChild("Locked"), !Earned(i));
    Show(entry->FindChild("Uncollected"), Earned(i) && !Claimed(i));
    if (Button* button = entry->GetComponent<Button>()) {
      Ref<ShopManager> self = this;
      button->onClick.AddListener([self, i] {
        if (self) self->SelectAccessory("", i, false);
      });
    }
  }
  // Replaying one worn accessory is enough when it is claimed, because SelectAccessory gathers the
  // worn ones of other types itself. With 2 and 5 worn and of different types, the call for 2
  // selects 5 and then 2. The entries must exist by now, as their marks are set here.
  for (int i = 0; i < static_cast<int>(all.size()); ++i)
    if (Worn(i)) {
      SelectAccessory("", i, true);
      break;
    }
}

void ShopManager::ChangeSection(const std::string& ChangeToSection) {
  int chosen = -1;
  for (int s = 0; s < 3; ++s)
    if (ChangeToSection == kSections[s]) chosen = s;
  if (chosen >= 0 && ChangeToSection != CurrentSection && _gm && _gm->ShopCanvas)
    for (int s = 0; s < 3; ++s)
      if (GameObject* tab = _gm->ShopCanvas->Find(kSectionTabs[s]))
        if (Image* image = tab->GetComponent<Image>())
          image->color = Color::FromBytes(kTabShade, kTabShade, kTabShade, s == chosen ? kChosenTabAlpha : kOtherTabAlpha);
  PlaySfx("UISFX");
  // Must be set before the refresh: RefreshSelectedColor picks the colour by section, and
  // SelectColor stores it under the same section.
  CurrentSection = ChangeToSection;
  RefreshSelectedColor();
}

void ShopManager::RefreshSelectedColor() {
  if (CurrentSection == "character") SelectColor(SelectedCharacterColor, true);
  else if (CurrentSection == "accessory") SelectColor(SelectedAccessoryColor, true);
  else if (CurrentSection == "scooter") SelectColor(SelectedScooterColor, true);
}

// CurrentSection decides which of the three colours changes. A colour that is unknown or not owned
// leaves everything as it was; fromRefresh only silences the sounds.
void ShopManager::SelectColor(const std::string& colorName, bool fromRefresh) {
  if (!At(ColorsData, Colors::GetColorIndexByName(colorName))) {
    if (!fromRefresh) PlaySfx("DeniedSFX");
    return;
  }
  if (!fromRefresh) PlaySfx("UISFX");
  if (ColorsContent)
    for (size_t i = 0; i < ColorsContent->childCount(); ++i) {
      GameObject* entry = ColorsContent->GetChild(i);
      Show(entry->FindChild("Selected"), entry->name == colorName);
    }
  PlayerManager* pm = _gm ? _gm->_pm.get() : nullptr;
  if (CurrentSection == "character") {
    SelectedCharacterColor = colorName;
    if (pm) pm->PlayerColor = colorName;
  } else if (CurrentSection == "accessory") {
    SelectedAccessoryColor = colorName;
    if (pm) pm->AccessoriesColor = colorName;
  } else if (CurrentSection == "scooter") {
    SelectedScooterColor = colorName;
    if (pm) pm->ScooterColor = colorName;
  }
  if (pm) pm->Save();  // also on a silent re-selection
  // Accessory pictures get their tint when created, so a new colour means building them again.
  // RefreshPreview then colours the head, character and scooter.
  RefreshPreviewAccessories();
  RefreshPreview();
}

// Handles a tap, or with firstTime the silent replay of the stored state. A claimed accessory is
// put on or taken off, an earned one starts a claim, and a locked one is denied. With firstTime no
// claim starts and no sound plays.
void ShopManager::SelectAccessory(const std::string& /*accessoryName*/, int accessoryIndex, bool firstTime) {
  const auto& all = Accessories::AccessoriesInfo();
  int i = accessoryIndex;
  if (i < 0 || i >= static_cast<int>(all.size())) return;
  if (Earned(i) && Claimed(i)) {
    if (!firstTime) PlaySfx("UISFX");
    bool selected = std::find(SelectedAccessories.begin(), SelectedAccessories.end(), i) != SelectedAccessories.end();
    // A tap takes off only what is both worn and selected. Must be worked out before the flags
    // below change, since Worn reads them.
    bool putOn = firstTime || !Worn(i) || !selected;
    PlayerManager* pm = _gm ? _gm->_pm.get() : nullptr;
    if (pm) {
      // The profile's flags can be shorter than the catalogue, and the loop below writes up to the
      // catalogue's end.
      if (pm->PlayerAccessories.size() < all.size()) pm->PlayerAccessories.resize(all.size(), false);
      pm->PlayerAccessories[i] = putOn;
      // Keeps at most one accessory worn per type. If 1 and 4 are both hats and 4 is tapped, 4
      // takes the new value and 1 becomes false; other types keep theirs.
      for (int j = 0; j < static_cast<int>(all.size()); ++j)
        if (j != i && all[j].Type == all[i].Type) pm->PlayerAccessories[j] = false;
      pm->Save();
    }
    // The selection is rebuilt from the worn flags, so it must follow their update: first the worn
    // accessories of other types, then this one if it was put on.
    SelectedAccessories.clear();
    SelectAllButType(all[i].Type);
    if (putOn) SelectedAccessories.push_back(i);
    for (int j = 0; j < static_cast<int>(all.size()); ++j)
      if (GameObject* entry = AccessoryEntry(j))
        Show(entry->FindChild("Selected"),
             std::find(SelectedAccessories.begin(), SelectedAccessories.end(), j) != SelectedAccessories.end());
    // Taking one accessory off leaves the hair removed while another selected one still requires
    // it.
    if (_gm) _gm->RemoveHair = (putOn && all[i].RemoveHair) || CheckIfHairRemoved();
    RefreshPreviewAccessories();
    return;
  }
  if (Earned(i) && !firstTime) {
    // One claim at a time: further taps while its video shows change nothing.
    if (claimPending()) return;
    PlaySfx("SelectSFX");
    AdTicket video = _gm && _gm->_ads ? _gm->_ads->ShowRewardedAd() : nullptr;
    if (!video) {  // no video can be shown: the claim is free, as when the shop opens without one
      CollectAllUnlockedAccessories();
      CheckAchievements();
      return;
    }
    // Stored before the routine starts, so that the routine finds its own ticket to clear even if
    // the wait ends at once.
    claimVideo_ = video;
    StartRoutine(WaitTillWatchesAd(i, video));
    return;
  }
  if (!firstTime) PlaySfx("DeniedSFX");
}

// Appends without looking for duplicates, so the caller empties SelectedAccessories first.
void ShopManager::SelectAllButType(const std::string& type) {
  const auto& all = Accessories::AccessoriesInfo();
  for (int j = 0; j < static_cast<int>(all.size()); ++j)
    if (Worn(j) && all[j].Type != type) {
      if (GameObject* entry = AccessoryEntry(j)) Show(entry->FindChild("Selected"), true);
      SelectedAccessories.push_back(j);
    }
}

bool ShopManager::CheckIfHairRemoved() const {
  const auto& all = Accessories::AccessoriesInfo();
  for (int j : SelectedAccessories)
    if (j >= 0 && j < static_cast<int>(all.size()) && all[j].RemoveHair) return true;
  return false;
}

void ShopManager::RefreshPreview() {
  if (!_gm) return;
  Color body = Colors::GetColor(SelectedCharacterColor);
  Color scooter = Colors::GetColor(SelectedScooterColor);
  if (Image* head = ImageOf(HeadPreview)) {
    head->color = body;
    head->sprite = _gm->CurrentHead();
  }
  if (Image* character = ImageOf(CharacterPreview)) character->color = body;
  if (Image* frame = ImageOf(ScooterPreview)) {
    frame->color = scooter;
    const Level* level = CurrentLevelRecord();
    // Without a current level the preview shows "scooter1". If the index has no entry in
    // ScootersToSpawn, the frame keeps its sprite and only its colour changes.
    int model = Scooters::GetScooterIndexByName(level ? level->Scooter : "scooter1");
    if (model >= 0 && model < static_cast<int>(_gm->ScootersToSpawn.size())) frame->sprite = _gm->ScootersToSpawn[model].Sprite;
    if (GameObject* handle = ScooterPreview->FindChild("ScooterHandle"))
      if (Image* image = handle->GetComponent<Image>()) image->color = scooter;
  }
}

void ShopManager::RefreshPreviewAccessories() {
  if (!_gm || !CharacterPreview) return;
  // Removes every child of the character preview, so nothing else can be kept under it. The
  // destruction has to be immediate, because the loop ends only when childCount reaches zero.
  GameObject* holder = CharacterPreview.get();
  while (holder->childCount() > 0) Engine::Get().DestroyImmediate(holder->GetChild(holder->childCount() - 1));
  const auto& all = Accessories::AccessoriesInfo();
  // Highest SortOrder first: 1, 5, 3 is created as 5, 3, 1, and equal values keep their selection
  // order. This reorders the member itself, so its order carries no meaning elsewhere.
  std::stable_sort(SelectedAccessories.begin(), SelectedAccessories.end(), [&all](int a, int b) {
    auto order = [&all](int k) { return k >= 0 && k < static_cast<int>(all.size()) ? all[k].SortOrder : 0; };
    return order(a) > order(b);
  });
  Color tint = Colors::GetColor(SelectedAccessoryColor);
  for (int k : SelectedAccessories) {
    if (k < 0 || k >= static_cast<int>(all.size())) continue;
    const AccessoryInfo& a = all[k];
    GameObject* picture = Engine::Get().CreateObject(a.Name, holder);
    picture->layer = holder->layer;
    picture->transform.localRotation = static_cast<float>(a.SpawnRot);
    auto* rect = picture->AddComponent<RectTransform>();
    rect->anchoredPosition = a.ShopSpawnPos;
    rect->sizeDelta = {a.PrevSize, a.PrevSize};
    auto* image = picture->AddComponent<Image>();
    image->sprite = _gm->GetAccessorySprite(a.Name);
    image->color = tint;
    image->raycastTarget = false;
    image->preserveAspect = true;
  }
  // SelectAccessory does not call RefreshPreview, so the head sprite is brought up to date here as
  // well.
  if (Image* head = ImageOf(HeadPreview)) head->sprite = _gm->CurrentHead();
}

// Claims everything earned, not a single accessory. With unlocked {true, true, false} and
// collected {true, false, false}, the second flag turns true and the file is written; a repeated
// call finds no change and writes nothing.
void ShopManager::CollectAllUnlockedAccessories() {
  if (AccessoriesCollectedData.size() < AccessoriesUnlockedData.size())
    AccessoriesCollectedData.resize(AccessoriesUnlockedData.size(), false);
  bool changed = false;
  for (int i = 0; i < static_cast<int>(AccessoriesUnlockedData.size()); ++i)
    if (AccessoriesUnlockedData[i]) {
      changed |= !AccessoriesCollectedData[i];
      AccessoriesCollectedData[i] = true;
      if (GameObject* entry = AccessoryEntry(i)) Show(entry->FindChild("Uncollected"), false);
    }
  // Every opening of the shop comes here: an unchanged file is not written again (a write waits for the disk).
  if (changed) SaveAccessories();
}

// Drops accessories that are not claimed from the selection and corrects the marks. The
// PlayerManager's worn flags and the preview pictures are not touched.
void ShopManager::UnselectAccesories() {
  const auto& all = Accessories::AccessoriesInfo();
  for (int i = 0; i < static_cast<int>(all.size()); ++i) {
    auto it = std::find(SelectedAccessories.begin(), SelectedAccessories.end(), i);
    bool keep = Claimed(i) && it != SelectedAccessories.end();
    if (GameObject* entry = AccessoryEntry(i)) Show(entry->FindChild("Selected"), keep);
    if (!keep && it != SelectedAccessories.end()) SelectedAccessories.erase(it);
  }
}

void ShopManager::CheckAchievements() {
  // Falls back to the global GameManager, so the check can also run before the shop was opened.
  // When not signed in it leaves before any flag is set, and a later call can still report.
  GameManager* gm = _gm ? _gm.get() : GameManager::gm.get();
  if (!gm || !gm->_gpm || !gm->_gpm->IsSignedIn()) return;
  auto claimed = [this](const char* name) { return Claimed(Accessories::GetIndexByName(name)); };
  const auto& all = Accessories::AccessoriesInfo();
  auto everyHat = [&] {
    for (int i = 0; i < static_cast<int>(all.size()); ++i)
      if (all[i].Type == "hat" && !Claimed(i)) return false;
    return true;
  };
  // A colour list that did not load owns nothing: it never counts as every colour owned.
  auto everyColor = [this] {
    return ColorsData.size() == Colors::ColorsInfo().size() &&
           std::all_of(ColorsData.begin(), ColorsData.end(), [](bool owned) { return owned; });
  };
  struct Check {
    const char* flag;
    bool met;
    const char* achievement;
  };
  const Check checks[] = {
      {StoredKeys::kAchSafety, claimed("helmet"), GPGSIds::achievement_safety},
      {StoredKeys::kAchFidgetSpinner, claimed("fidgetSpinner1") && claimed("fidgetSpinner2"), GPGSIds::achievement_fidget_spinner},
      {StoredKeys::kAchFlashy, everyColor(), GPGSIds::achievement_flashy},
      {StoredKeys::kAchHatman, everyHat(), GPGSIds::achievement_hatman},
  };
  for (const Check& c : checks) {
    // The stored flag limits each achievement to one report. It is set right after the call,
    // without looking at any result.
    if (PlayerPrefs::GetInt(c.flag) != 0 || !c.met) continue;
    gm->_gpm->ReportProgress(c.achievement, 100.0);
    PlayerPrefs::SetInt(c.flag, 1);
  }
}

Routine ShopManager::WaitTillWatchesAd(int /*accessoryIndex*/, AdTicket video) {
  const AdTicket& shown = video;  // the condition must not own a handle (see Routine.h)
  co_await WaitUntil{[&shown] { return !shown || shown->ended(); }};
  // Cleared only if it is still this video, so a later claim's ticket survives. This precedes the
  // watched test, so a skipped video also ends the pending claim.
  if (claimVideo_ == video) claimVideo_.reset();
  if (!video || !video->watched()) co_return;  // skipped or failed: nothing is claimed
  CollectAllUnlockedAccessories();
  CheckAchievements();
  SaveAccessories();
}

// Only the two entry templates are registered as fields; the screen objects are looked up by path
// at the first opening.
ENGINE_REGISTER_COMPONENT(ShopManager, [](FieldTable<ShopManager>& t) {
  t.Field("ColorPrefab", &ShopManager::ColorPrefab).Field("AccessoryPrefab", &ShopManager::AccessoryPrefab);
});
