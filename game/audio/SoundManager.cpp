#include "game/audio/SoundManager.h"

#include "engine/core/ComponentRegistry.h"

void SoundManager::PlaySfx(const std::string& name) { requested_.push_back(name); }
void SoundManager::PlayBumpSfx(float volume) { impacts_.push_back({"Bump", volume}); }
void SoundManager::PlayColSfx(float volume) { impacts_.push_back({"Col", volume}); }
void SoundManager::PlayCrackSfx(float volume) { impacts_.push_back({"Crack", volume}); }
void SoundManager::ResetBumpSFX(float time, int bumpNr) { bumpCooldowns_.push_back({time, bumpNr}); }

ENGINE_REGISTER_COMPONENT(SoundManager, nullptr);
