#include "game/online/Leaderboard.h"

#include "engine/core/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(Leaderboard, nullptr);
