/*
 * Passes the engine to each service's Install, game services before video ads.
 */
#include "platform/StandIns.h"

#include "platform/GameServices.h"
#include "platform/VideoAds.h"

namespace platform {
void InstallStandIns(engine::Engine& engine) {
  GameServices::Install(engine);
  VideoAds::Install(engine);
}
}  // namespace platform
