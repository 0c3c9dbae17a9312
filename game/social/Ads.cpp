#include "game/social/Ads.h"

#include "engine/core/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(Ads, nullptr);
