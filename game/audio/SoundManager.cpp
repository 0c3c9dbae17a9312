/*
 * Plays short effects by clip name and limits how often impact sounds repeat. Awake loads one clip
 * for each AllSfx entry, and PlaySfx searches those clips and plays the match at VolumeScale. An
 * impact picks one of three variants at random, sets VolumeScale from the hit for that one call,
 * then blocks the variant for a moment through a routine. Muting is a stored setting that PlaySfx
 * checks before anything else.
 */
#include "game/audio/SoundManager.h"

#include <algorithm>

#include "engine/audio/AudioModule.h"
#include "engine/audio/EffectsSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/audio/ToggleIcons.h"
#include "game/core/GameManager.h"
#include "game/progress/StoredKeys.h"

using namespace engine;

// A name's position is its variant number, the same index as in the family's cooldown flags.
struct SoundManager::FamilyInfo {
  std::array<const char*, 3> names;
};

namespace {
// Variant choice in headless runs: fixed, so a replay sounds the same.
constexpr unsigned kHeadlessSeed = 51;

bool SoundMuted() { return PlayerPrefs::GetInt(StoredKeys::kSoundMuted) == 1; }
}  // namespace

void Sfx::Fields(FieldTable<Sfx>& t) {
  t.Field("Clip", &Sfx::Clip, kRequired).Field("Volume", &Sfx::Volume);
}

SoundManager::SoundManager() {
  Engine* e = Engine::TryGet();
  random_.seed(e && e->options().headless ? kHeadlessSeed : std::random_device{}());
}

SoundManager::~SoundManager() = default;

const SoundManager::FamilyInfo& SoundManager::InfoOf(Family family) {
  static const FamilyInfo kBump{{"BumpSFX1", "BumpSFX2", "BumpSFX3"}};
  static const FamilyInfo kCol{{"ColSFX1", "ColSFX2", "ColSFX3"}};
  static const FamilyInfo kCrack{{"CrackSFX1", "CrackSFX2", "CrackSFX3"}};
  switch (family) {
    case Family::Bump: return kBump;
    case Family::Col: return kCol;
    case Family::Crack: break;
  }
  return kCrack;
}

// Returns the member array itself, so Cooldown's writes are what PlayImpact reads.
std::array<bool, 3>& SoundManager::FlagsOf(Family family) {
  switch (family) {
    case Family::Bump: return CantBump;
    case Family::Col: return CantCol;
    case Family::Crack: break;
  }
  return CantCrack;
}

void SoundManager::Awake() {
  _gm = GetComponent<GameManager>();
  AudioModule* audio = AudioModule::Current();
  if (!audio) {
    log::Warning("SoundManager on \"" + gameObject().Path() + "\" finds no audio module: effects stay silent");
  } else {
    SoundAudioSource = std::make_unique<EffectsSource>(audio->backend());
    // Effects are short: made now (from the sound cache, else rendered), so none is late for its moment.
    clips_.clear();
    // One clip is pushed per entry, even a null one, so that clips_[i] belongs to AllSfx[i].
    // PlaySfx takes the volume by that index. Entries added after Awake get no clip.
    for (const Sfx& entry : AllSfx) clips_.push_back(audio->Clip(entry.Clip));
  }
  if (SoundMuted() && SoundAudioSource) SoundAudioSource->Pause();
  ChangeAllIcons();
}

void SoundManager::PlaySfx(const std::string& name) {
  if (PlayerPrefs::GetInt(StoredKeys::kSoundMuted) != 0) return;
  const std::shared_ptr<const AudioClip>* found = nullptr;
  // Both sizes are checked because clips_ stays empty without an audio module; every name is then
  // reported as not found.
  for (std::size_t i = 0; i < AllSfx.size() && i < clips_.size(); ++i) {
    if (clips_[i] && clips_[i]->name == name) {
      found = &clips_[i];
      // An entry volume of -1 leaves VolumeScale as the caller set it, which is how an impact's
      // strength gets through. Any other value replaces that strength.
      if (AllSfx[i].Volume != -1) VolumeScale = AllSfx[i].Volume;
      break;
    }
  }
  if (!found) {
    log::Warning("Sound not found");
    return;
  }
  if (VolumeScale == 0) log::Warning("Volume scale = 0");
  if (SoundAudioSource) SoundAudioSource->PlayOneShot(*found, VolumeScale);
}

void SoundManager::PlayUISfx() { PlaySfx("UISFX"); }

void SoundManager::PlayBumpSfx(float volume) { PlayImpact(Family::Bump, volume); }
void SoundManager::PlayColSfx(float volume) { PlayImpact(Family::Col, volume); }
void SoundManager::PlayCrackSfx(float volume) { PlayImpact(Family::Crack, volume); }

void SoundManager::PlayImpact(Family family, float volume) {
  const int n = std::uniform_int_distribution<int>(0, 2)(random_);
  // The draw comes first, so with one variant cooling down about a third of that family's hits
  // make no sound.
  if (FlagsOf(family)[n]) return;  // cooling down: no other variant is tried
  // A hard hit's strength runs past 1 (2.11 was measured); a source cannot play louder than full.
  VolumeScale = std::clamp(volume, 0.0f, 1.0f);
  PlaySfx(InfoOf(family).names[n]);
  // Put back to full, or the next effect whose entry has volume -1 would play at this hit's
  // strength.
  VolumeScale = 1;
  // Runs even when PlaySfx stayed silent because of muting. Cracks may repeat after 0.05 seconds,
  // the other families after 0.2.
  StartCooldown(family, family == Family::Crack ? 0.05f : 0.2f, n);
}

// These three do not clear a flag at once: they block the variant first and free it after the
// given time.
void SoundManager::ResetBumpSFX(float time, int bumpNr) { StartCooldown(Family::Bump, time, bumpNr); }
void SoundManager::ResetColSFX(float time, int colNr) { StartCooldown(Family::Col, time, colNr); }
void SoundManager::ResetCrackSFX(float time, int crackNr) { StartCooldown(Family::Crack, time, crackNr); }

void SoundManager::StartCooldown(Family family, float time, int variant) {
  // The variant indexes an array of three flags, so anything else would write outside it.
  if (variant < 0 || variant > 2) {
    log::Warning("Sound cooldown refused: variant " + std::to_string(variant) + " is not 0, 1 or 2");
    return;
  }
  StartRoutine(Cooldown(family, time, variant));
}

Routine SoundManager::Cooldown(Family family, float time, int variant) {
  FlagsOf(family)[variant] = true;
  co_await WaitForSeconds{time};
  FlagsOf(family)[variant] = false;
}

void SoundManager::MuteOrUnmuteSound() {
  if (SoundMuted()) {
    if (SoundAudioSource) SoundAudioSource->Resume();
    // Stored before the click is played, since PlaySfx returns early while the setting still says
    // muted. Switching the sound off plays no click.
    PlayerPrefs::SetInt(StoredKeys::kSoundMuted, 0);
    PlaySfx("UISFX");
  } else {
    if (SoundAudioSource) SoundAudioSource->Pause();
    PlayerPrefs::SetInt(StoredKeys::kSoundMuted, 1);
  }
  ChangeAllIcons();
}

void SoundManager::ChangeAllIcons() {
  if (!_gm) return;
  ShowToggleIcon(_gm->SoundIcons, SoundMuted() ? SoundOffIcon : SoundOnIcon);
}

ENGINE_REGISTER_COMPONENT(SoundManager, [](FieldTable<SoundManager>& t) {
  t.Field("SoundOffIcon", &SoundManager::SoundOffIcon)
      .Field("SoundOnIcon", &SoundManager::SoundOnIcon)
      .Field("AllSfx", &SoundManager::AllSfx);
});
