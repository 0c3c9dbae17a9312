#pragma once
// Owned colours and accessory states. The arrays start empty, meaning "not loaded yet": whoever finds
// one empty asks for it to be loaded first.
#include <vector>

#include "engine/core/Component.h"

class ShopManager : public engine::Component {
 public:
  std::vector<bool> ColorsData;
  std::vector<bool> AccessoriesUnlockedData;
  std::vector<bool> AccessoriesCollectedData;

  void LoadColors();
  void SaveColors();
  void LoadAccessories();
  void SaveAccessories();

  // Set once the shop's lists have been built (the shop work builds them).
  bool ShopOpened = false;
  engine::Ref<engine::GameObject> AccessoriesContent;  // the accessory list's container
  // Reports the collection achievements. Comes with the shop work; until then nothing is reported.
  void CheckAchievements() {}
};
