#pragma once
// One of the player's social-network friends, as the social network delivers them. The picture
// arrives later than the friend and stays empty until it does.
#include <memory>
#include <string>

namespace engine {
class Sprite;
}

struct Friend {
  std::string ID;  // the friend's social-network user id
  std::string Name;
  std::shared_ptr<engine::Sprite> Avatar;  // none until downloaded
};
