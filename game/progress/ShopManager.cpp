#include "game/progress/ShopManager.h"

#include "engine/core/ComponentRegistry.h"
#include "game/core/GameManager.h"
#include "game/progress/Catalogues.h"
#include "game/progress/SaveCodec.h"
#include "game/progress/SaveFiles.h"

using namespace engine;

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
  save::AccessorySave s{AccessoriesUnlockedData, AccessoriesCollectedData};
  SaveFiles::Write(SaveFiles::kAccessories, save::EncodeAccessorySave(s));
}

ENGINE_REGISTER_COMPONENT(ShopManager, nullptr);
