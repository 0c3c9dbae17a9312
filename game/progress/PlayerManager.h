#pragma once
// The player's profile: kept in memory, read once when the hub is made, written whole on change.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/progress/SaveRecords.h"
#include "game/social/Friend.h"

class PlayerManager : public engine::Component {
 public:
  std::string PlayerName;
  save::PlayerGender PlayerGender = save::PlayerGender::male;
  std::string PlayerColor = "red1";
  std::string AccessoriesColor = "blue1";
  std::string ScooterColor = "grey1";
  std::vector<bool> PlayerAccessories;

  // The social-network profile, filled in by FacebookManager as its answers arrive; kept after a
  // logout until the next login replaces it. Not saved: it comes again with every login.
  std::string FacebookId;
  std::string FacebookName;
  std::string FacebookGender;
  std::string FacebookEmail;
  std::shared_ptr<engine::Sprite> FacebookPicture;
  FriendList AllFriends;  // the same records as FacebookManager::LoadedFriendsList

  void Awake() override;
  void Load();
  void Save();

  // Timed routine: posts a result of the 1-based level `level` to the statistics server. The
  // protocol comes with the online work; until then the post is only recorded.
  engine::Routine PostLevelInfo(int level) {
    postedLevels.push_back(level);
    co_return;
  }
  std::vector<int> postedLevels;  // levels posted so far (tests read it)
  // Timed routine: posts the player's information, social fields included, to the statistics
  // server. Comes with the online work; until then the post is only counted.
  engine::Routine PostPlayerInfo() {
    ++playerInfoPosts;
    co_return;
  }
  int playerInfoPosts = 0;

  // A new random identifier in the canonical 8-4-4-4-12 lower-case form.
  static std::string NewIdentifier();
};
