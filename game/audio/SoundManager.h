#pragma once
// Every sound effect of the game, played by name from the effect table on one effects source, several
// at a time. The three impact families (bumps, collisions, cracks) pick one of three variants and keep
// a variant silent for a short cooldown after it sounded, so a pile-up of contacts does not become a
// wall of noise. "SoundMuted" switches every effect off.
#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Component.h"

class GameManager;

namespace engine {
struct AudioClip;
class EffectsSource;
template <class T>
class FieldTable;
}  // namespace engine

// One entry of the effect table: the clip (a recipe under content/sounds, whose clip name is the
// effect's name) and its own volume scale, or -1 to play at the scale last set.
struct Sfx {
  std::string Clip;
  float Volume = -1;
  static void Fields(engine::FieldTable<Sfx>& t);
};

class SoundManager : public engine::Component {
 public:
  SoundManager();
  ~SoundManager() override;

  engine::Ref<GameManager> _gm;
  std::unique_ptr<engine::EffectsSource> SoundAudioSource;
  std::string SoundOffIcon, SoundOnIcon;  // content paths of the toggle's pictures
  std::vector<Sfx> AllSfx;
  // The volume scale of the next effect. Not reset after an effect: an entry with -1 plays at the scale
  // last set.
  float VolumeScale = 1;
  std::array<bool, 3> CantBump{}, CantCol{}, CantCrack{};

  void Awake() override;

  void PlaySfx(const std::string& name);
  void PlayUISfx();
  // The impact families; `volume` is the strength of the hit, 1 at full.
  void PlayBumpSfx(float volume);
  void PlayColSfx(float volume);
  void PlayCrackSfx(float volume);
  // Keep variant 0-2 of a family silent for `time` seconds of game time.
  void ResetBumpSFX(float time, int bumpNr);
  void ResetColSFX(float time, int colNr);
  void ResetCrackSFX(float time, int crackNr);

  // The sound toggle of the pause and settings screens: stores "SoundMuted" and redraws the icons.
  void MuteOrUnmuteSound();
  // Every object of the hub's SoundIcons shows the picture of the stored "SoundMuted".
  void ChangeAllIcons();

 private:
  enum class Family { Bump, Col, Crack };
  struct FamilyInfo;
  static const FamilyInfo& InfoOf(Family family);
  std::array<bool, 3>& FlagsOf(Family family);
  void PlayImpact(Family family, float volume);
  void StartCooldown(Family family, float time, int variant);
  engine::Routine Cooldown(Family family, float time, int variant);

  std::vector<std::shared_ptr<const engine::AudioClip>> clips_;  // AllSfx's clips, in table order
  std::mt19937 random_;
};
