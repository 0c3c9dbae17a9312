#pragma once
// The shop: owned colours and accessory states (earned, claimed), the screen that dresses the rider
// with them (body, accessory and scooter colours; one accessory per type; a live preview), claims
// of earned accessories (after a watched rewarded video when one is ready, free otherwise) and the
// collection achievements. The arrays start empty, meaning "not loaded yet": whoever finds one
// empty asks for it to be loaded first.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "game/social/Ads.h"

class GameManager;

class ShopManager : public engine::Component {
 public:
  // The shop screen's parts, below ShopCanvas.
  static constexpr const char* kColorsPath = "LeftSide/ColorsMenu/ColorsList/Content";
  static constexpr const char* kAccessoriesPath = "RightSide/AccessoriesMenu/AccessoriesList/Content";
  static constexpr const char* kSectionTabs[3] = {"LeftSide/ColorSections/CharacterColors",
                                                  "LeftSide/ColorSections/AccessoryColors",
                                                  "LeftSide/ColorSections/ScooterColors"};
  static constexpr const char* kSections[3] = {"character", "accessory", "scooter"};

  std::vector<bool> ColorsData;
  std::vector<bool> AccessoriesUnlockedData;
  std::vector<bool> AccessoriesCollectedData;
  std::string CurrentSection = "character";
  std::string SelectedCharacterColor, SelectedAccessoryColor, SelectedScooterColor;
  std::vector<int> SelectedAccessories;
  engine::Prefab ColorPrefab, AccessoryPrefab;
  engine::Ref<engine::GameObject> ColorsContent;
  engine::Ref<engine::GameObject> AccessoriesContent;
  engine::Ref<engine::GameObject> HeadPreview, CharacterPreview, ScooterPreview;
  bool ShopOpened = false;
  engine::Ref<GameManager> _gm;

  void LoadColors();
  void SaveColors();
  void LoadAccessories();
  void SaveAccessories();

  // Each time the shop opens: builds the lists the first time, then claims (when no video is
  // needed), checks the achievements and redraws the preview.
  void OpenShop();
  void ChangeSection(const std::string& ChangeToSection);
  void RefreshSelectedColor();
  void SelectColor(const std::string& colorName, bool fromRefresh);
  void SelectAccessory(const std::string& accessoryName, int accessoryIndex, bool firstTime);
  void SelectAllButType(const std::string& type);
  bool CheckIfHairRemoved() const;
  void RefreshPreview();
  void RefreshPreviewAccessories();
  void CollectAllUnlockedAccessories();
  void CheckAchievements();
  void UnselectAccesories();
  // Waits for the claim's rewarded video: only one watched to the end claims every earned accessory.
  engine::Routine WaitTillWatchesAd(int accessoryIndex, AdTicket video);
  // A claim's video is showing.
  bool claimPending() const { return claimVideo_ && !claimVideo_->ended(); }

 private:
  void BuildColorList();
  void BuildAccessoryList();
  bool Worn(int i) const;
  bool Earned(int i) const;
  bool Claimed(int i) const;
  void PlaySfx(const char* name) const;
  engine::GameObject* AccessoryEntry(int i) const;
  AdTicket claimVideo_;
};
