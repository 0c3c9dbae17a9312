#include "platform/GameServices.h"

namespace platform {

GameServices& GameServices::Get() {
  static GameServices services;
  return services;
}

}  // namespace platform
