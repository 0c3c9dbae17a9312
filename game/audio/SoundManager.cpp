#include "game/audio/SoundManager.h"

#include "engine/core/ComponentRegistry.h"

void SoundManager::PlaySfx(const std::string& name) { requested_.push_back(name); }

ENGINE_REGISTER_COMPONENT(SoundManager, nullptr);
