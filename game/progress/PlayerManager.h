#pragma once
// The player's profile: kept in memory, read once when the hub is made, written whole on change.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/progress/Friend.h"
#include "game/progress/SaveRecords.h"

namespace engine {
class Sprite;
}

class PlayerManager : public engine::Component {
 public:
  std::string PlayerName;
  save::PlayerGender PlayerGender = save::PlayerGender::male;
  std::string PlayerColor = "red1";
  std::string AccessoriesColor = "blue1";
  std::string ScooterColor = "grey1";
  std::vector<bool> PlayerAccessories;

  // The social-network identity: empty until a login delivers it. Written by the social network,
  // read by the statistics requests and the leaderboard.
  std::string FacebookId;
  std::string FacebookName;
  std::string FacebookGender;
  std::string FacebookEmail;
  // Shared records: a picture downloaded later is seen through every copy of the list.
  std::vector<std::shared_ptr<Friend>> AllFriends;
  std::shared_ptr<engine::Sprite> FacebookPicture;  // none until downloaded

  void Awake() override;
  void Load();
  void Save();

  // Statistics writes (game/online/PlayerStats.cpp), timed routines that end when the server has
  // answered; nothing is retried or shown.
  // The profile and social identity; the first one that the server takes also registers the player.
  engine::Routine PostPlayerInfo();
  // The result of the run just closed on the 1-based level `level`: the level controller's score and
  // the game seconds since its start, taken at once.
  engine::Routine PostLevelInfo(int level);

  // A new random identifier in the canonical 8-4-4-4-12 lower-case form.
  static std::string NewIdentifier();
};
