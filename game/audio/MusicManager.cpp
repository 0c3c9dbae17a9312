#include "game/audio/MusicManager.h"

#include "engine/core/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(MusicManager, nullptr);
