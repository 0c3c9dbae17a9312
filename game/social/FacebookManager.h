#pragma once
// The social network, through the platform's social-network service. The local service answers a
// login only when told to (see platform/SocialNetwork.h); until then the login stays pending.
#include "engine/core/Component.h"

class FacebookManager : public engine::Component {
 public:
  int loginRequests = 0;
  void Login();
};
