#include "game/social/PopupsManager.h"

#include "engine/core/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(PopupsManager, nullptr);
