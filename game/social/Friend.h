#pragma once
// One social-network friend of the player: who they are and, once downloaded, their picture. The
// friends list and the profile share the same records, so a picture that arrives later is seen
// through both; a download keeps a weak handle on its own record, never a list position.
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Sprite;
}

struct Friend {
  std::string ID;    // the friend's social-network user id
  std::string Name;
  std::shared_ptr<engine::Sprite> Avatar;  // none until downloaded (or when the download failed)
};

using FriendList = std::vector<std::shared_ptr<Friend>>;
