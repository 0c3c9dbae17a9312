/*
 * Publishes the house roster through a static reference. Awake sets instance before loading, so
 * after a failed load the component is still reachable, with an empty table, and Level returns
 * null for every index.
 */
#include "game/online/VelmoraPlayers.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "game/core/GameManager.h"

using namespace engine;

Ref<VelmoraPlayers> VelmoraPlayers::instance;

void VelmoraPlayers::Awake() {
  instance = this;
  _gm = GameManager::gm;
  auto roster = LoadHouseRoster();
  if (!roster) {
    log::Warning(roster.error() + ": the leaderboard has no house players");
    return;
  }
  AllLevelsAllPlayers = std::move(roster.value());
}

void VelmoraPlayers::OnDestroy() {
  // Another roster's Awake may already have taken over instance; then it must stay.
  if (instance.get() == this) instance = nullptr;
}

const VelmoraPlayersInfo* VelmoraPlayers::Level(int levelIndex) const {
  if (levelIndex < 0 || static_cast<size_t>(levelIndex) >= AllLevelsAllPlayers.size()) {
    log::Warning("the house roster has no players for level index " + std::to_string(levelIndex));
    return nullptr;
  }
  return &AllLevelsAllPlayers[static_cast<size_t>(levelIndex)];
}

ENGINE_REGISTER_COMPONENT(VelmoraPlayers, nullptr);
