#pragma once
// The house roster on the hub: the same eight house players on every level, with a result per level
// (content/catalog/roster.json), read once when the hub is made.
#include <vector>

#include "engine/core/Component.h"
#include "game/progress/HouseRoster.h"

class GameManager;

class VelmoraPlayers : public engine::Component {
 public:
  // The live roster.
  static engine::Ref<VelmoraPlayers> instance;

  engine::Ref<GameManager> _gm;
  // Indexed by the zero-based level index; empty when the roster file could not be read.
  std::vector<VelmoraPlayersInfo> AllLevelsAllPlayers;

  void Awake() override;
  void OnDestroy() override;
  // The roster of one level, or null past the table's end (logged).
  const VelmoraPlayersInfo* Level(int levelIndex) const;
};
