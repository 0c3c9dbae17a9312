/*
 * Ends the run at the chest. The first touch by an object tagged Player latches Triggered and
 * leads to Finished, which marks the hub's level state, fires the effects, opens the chest and
 * blocks Retry. It then starts two routines side by side: CloseRun waits and hands over to
 * LevelManager::GameOver, while SlowDown lowers the global time scale frame by frame.
 */
#include "game/level/Finish.h"

#include <charconv>
#include <filesystem>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/level/LevelManager.h"

using namespace engine;

namespace {
constexpr std::string_view kClosedPrefix = "ChestClosed_";
// Float steps of 0.01 do not land exactly on 0.2.
constexpr float kTimeScaleEpsilon = 1e-4f;
}  // namespace

void Finish::Start() {
  _gm = GameManager::gm;
  FinishObject = &gameObject();
  // The chest's animator sits on the finish root, above both chest pictures it switches.
  if (!anim)
    if (GameObject* parent = gameObject().parent()) anim = parent->GetComponent<Animator>();
}

// The latch is set before the state is tested, so several rider parts entering together finish the
// run once, and a touch in an already completed level is used up without effect.
void Finish::OnTriggerEnter2D(Collider2D& other) {
  if (Triggered || !other.gameObject().CompareTag("Player")) return;
  Triggered = true;
  if (_gm && _gm->LevelState != "completed") Finished();
}

// Needs _gm to be set: it is dereferenced unchecked here, and OnTriggerEnter2D tests it before
// calling.
void Finish::Finished() {
  if (auto* trigger = GetComponent<Collider2D>()) Engine::Get().Destroy(trigger);
  // TurnOnStar lights stars only under this state, and RetryPulse stops pulsing once the state is
  // no longer "playing".
  _gm->LevelState = "completed";
  if (_gm->_som) _gm->_som->PlaySfx("WinSFX");

  Transform& self = transform();
  bool finalLevel = _gm->_lm && _gm->_lm->FinalLevel;
  if (!finalLevel && FinishParticles.valid())
    if (GameObject* burst = Instantiate(FinishParticles, self.position(), self.rotation(), &gameObject()))
      Engine::Get().Destroy(burst, kParticlesLifetime);
  if (TheEndingParticles.valid())
    for (Vector2 p : TheEndingParticlesPos)
      if (GameObject* burst = Instantiate(TheEndingParticles, Vector3(p.x, p.y, 0), self.rotation()))
        Engine::Get().Destroy(burst, kParticlesLifetime);

  if (anim) anim->SetBool("OpenChest", true);
  if (GameObject* parent = gameObject().parent())
    if (GameObject* opened = parent->FindChild("ChestOpened"))
      if (auto* picture = opened->GetComponent<SpriteRenderer>()) {
        std::string sprite = GetChestOpenedSprite();
        if (!sprite.empty()) picture->SetSprite(sprite);
      }

  // Retry is disabled here because GameOver is still half a game second away.
  if (_gm->GameplayCanvas)
    if (GameObject* retry = _gm->GameplayCanvas->Find("Retry/TouchDetect"))
      if (auto* button = retry->GetComponent<Button>()) button->interactable = false;

  // The delay counts game time, so SlowDown stretches it: from scale 1 at 60 frames a second, 0.5
  // game seconds take about 37 frames instead of 30.
  StartRoutine(CloseRun());
  StartRoutine(SlowDown());
}

Routine Finish::CloseRun() {
  co_await WaitForSeconds{kCloseDelay};
  if (_gm && _gm->_lm) _gm->_lm->GameOver();
}

// From scale 1 about eighty steps reach 0.2; without the epsilon a remainder just above 0.2 would
// take one more step, to about 0.19.
Routine Finish::SlowDown() {
  // A pause (time scale 0) ends the slow-down; resuming keeps the scale it had reached.
  while (Time::timeScale() > kSlowestTimeScale + kTimeScaleEpsilon) {
    // Steps from the current scale, not from a stored one, so a change made elsewhere is carried
    // on from.
    Time::SetTimeScale(Time::timeScale() - kSlowDownStep);
    co_await NextFrame{};
  }
}

// Example: a closed picture with the stem "ChestClosed_3" gives k = 3 and entry 2. An empty result
// tells Finished to keep the picture already set.
std::string Finish::GetChestOpenedSprite() const {
  GameObject* parent = gameObject().parent();
  GameObject* closed = parent ? parent->FindChild("ChestClosed") : nullptr;
  auto* picture = closed ? closed->GetComponent<SpriteRenderer>() : nullptr;
  if (!picture || !_gm) return "";
  std::string name = std::filesystem::path(picture->spritePath()).stem().string();
  int k = 0;
  if (name.compare(0, kClosedPrefix.size(), kClosedPrefix) == 0) {
    std::string_view digits(name.data() + kClosedPrefix.size(), name.size() - kClosedPrefix.size());
    // With no leading digits, or a number too large for int, k stays 0 and falls into the warning
    // below.
    std::from_chars(digits.data(), digits.data() + digits.size(), k);
  }
  if (k < 1 || k > static_cast<int>(_gm->AllChestOpenedSprites.size())) {
    log::Warning("no opened chest picture for \"" + name + "\"");
    return "";
  }
  return _gm->AllChestOpenedSprites[k - 1];
}

ENGINE_REGISTER_COMPONENT(Finish, [](FieldTable<Finish>& t) {
  t.Field("FinishParticles", &Finish::FinishParticles)
      .Field("anim", &Finish::anim)
      .Field("TheEndingParticles", &Finish::TheEndingParticles)
      .Field("TheEndingParticlesPos", &Finish::TheEndingParticlesPos);
});
