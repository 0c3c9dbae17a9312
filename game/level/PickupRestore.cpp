// Level start: the effect of pickups collected in earlier attempts.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/level/LevelRecord.h"
#include "game/progress/Catalogues.h"
#include "game/progress/ShopManager.h"
#include "game/rider/ColorPickup.h"
#include "game/rider/MaterialPickup.h"

using namespace engine;

void LevelManager::RestorePickups() {
  Engine& engine = Engine::Get();
  if (Level* level = CurrentLevelRecord()) {
    std::vector<GameObject*> inkPickups = engine.FindGameObjectsWithTag("MaterialPickup");
    if (level->MaterialInfo.empty()) level->MaterialInfo.assign(inkPickups.size(), false);
    for (GameObject* o : inkPickups) {
      auto k = MaterialPickup::IndexFromName(o->name);
      if (!k || *k >= static_cast<int>(level->MaterialInfo.size())) {
        log::Warning("ink pickup \"" + o->name + "\" has no flag in the level record");
        continue;
      }
      if (!level->MaterialInfo[*k]) continue;
      if (auto* pickup = o->GetComponent<MaterialPickup>()) ink.Add(pickup->MaterialAward);
      engine.Destroy(o);
    }
  }

  ShopManager* shop = _gm ? _gm->_sm.get() : nullptr;
  if (!shop) return;
  if (shop->ColorsData.empty()) shop->LoadColors();
  // The colour was counted in ConfirmedPickups when it was collected; a pickup removed here adds
  // nothing, since the level record cannot tell where the colour was won.
  for (GameObject* o : engine.FindGameObjectsWithTag("ColorPickup")) {
    auto* pickup = o->GetComponent<ColorPickup>();
    int index = pickup ? Colors::GetColorIndexByName(pickup->ColorToUnlock) : -1;
    if (index >= 0 && index < static_cast<int>(shop->ColorsData.size()) && shop->ColorsData[index]) engine.Destroy(o);
  }
}
