// The level's rider: spawning the rider template and dressing it from the profile.
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/GameManager.h"
#include "game/level/CameraFollow.h"
#include "game/level/LevelManager.h"
#include "game/progress/Catalogues.h"
#include "game/progress/PlayerManager.h"
#include "game/rider/Movement.h"

using namespace engine;

namespace {
// A null root and a missing path both yield null, which Show and Tint accept, so a template that
// lacks a part is simply left undressed there.
SpriteRenderer* RendererAt(GameObject* root, const char* path) {
  GameObject* o = root ? root->Find(path) : nullptr;
  return o ? o->GetComponent<SpriteRenderer>() : nullptr;
}
// An empty sprite name keeps whatever sprite the renderer already shows.
void Show(SpriteRenderer* r, const std::string& sprite) {
  if (r && !sprite.empty()) r->SetSprite(sprite);
}
void Tint(SpriteRenderer* r, Color c) {
  if (r) r->color = c;
}
}  // namespace

// Spawns the template at "SpawnPoint", or at the origin with rotation 0 when the scene has none.
// The children found here feed the camera, the game manager and RefreshPlayer, so they must be
// looked up before any of those steps.
void LevelManager::SpawnPlayer() {
  if (!PlayerPrefab.valid()) return;
  Engine& engine = Engine::Get();
  GameObject* spawn = engine.Find("SpawnPoint");
  Vector3 at = spawn ? spawn->transform.position() : Vector3{};
  GameObject* holder = Instantiate(PlayerPrefab, at, spawn ? spawn->transform.rotation() : 0);
  if (!holder) return;
  holder->name = "PlayerHolder";
  Character = holder->FindChild("Player");
  ScooterObject = holder->FindChild("Scooter");
  if (Camera* cam = Camera::main())
    if (auto* follow = cam->GetComponent<::CameraFollow>(); follow && Character) follow->target = Character->FindChild("pHead");
  if (_gm && ScooterObject) _gm->_m = ScooterObject->GetComponent<Movement>();
  // Comes last because RefreshPlayer returns at once unless both Character and ScooterObject are
  // set.
  RefreshPlayer();
}

// Turns the worn flags into ascending catalogue indices: {false, true, true} gives {1, 2}. Without
// a profile the list is empty.
std::vector<int> LevelManager::GetSelectedAccessories() const {
  std::vector<int> out;
  if (!_gm || !_gm->_pm) return out;
  const std::vector<bool>& worn = _gm->_pm->PlayerAccessories;
  for (size_t i = 0; i < worn.size(); ++i)
    if (worn[i]) out.push_back(static_cast<int>(i));
  return out;
}

// Can run again on a rider already dressed: sprites and colours are overwritten, and old
// accessories are destroyed before the selected ones are created.
void LevelManager::RefreshPlayer() {
  if (!_gm || !Character || !ScooterObject) return;
  GameManager& gm = *_gm;
  PlayerManager* pm = gm._pm.get();
  Show(RendererAt(Character.get(), "pHead/Sprite"), gm.CurrentHead());
  if (pm) {
    Color body = Colors::GetColor(pm->PlayerColor);
    for (size_t i = 0; i < Character->childCount(); ++i) {
      GameObject* part = Character->GetChild(i);
      if (part->CompareTag("Player")) Tint(RendererAt(part, "Sprite"), body);
    }
  }
  GameObject* scooter = ScooterObject.get();
  int model = Scooters::GetScooterIndexByName(Scooter);
  // A negative index means the scooter's name is unknown, and the current sprites stay. Frames and
  // wheels are bounds-checked apart, as the two lists may differ in length.
  if (model >= 0) {
    size_t m = static_cast<size_t>(model);
    if (m < gm.ScootersFrames.size()) Show(RendererAt(scooter, "Sprite"), gm.ScootersFrames[m].Sprite);
    if (m < gm.ScootersWheels.size()) {
      Show(RendererAt(scooter, "Sprite/BackWheel/BWheelSprite"), gm.ScootersWheels[m].Sprite);
      Show(RendererAt(scooter, "Sprite/FrontWheel/FWheelSprite"), gm.ScootersWheels[m].Sprite);
    }
  }
  if (pm) {
    Color paint = Colors::GetColor(pm->ScooterColor);
    // Painting does not depend on the model lookup, so an unknown scooter still gets the profile's
    // colour.
    for (const char* path : {"Sprite", "Sprite/Handle", "Sprite/BackWheel/BWheelSprite", "Sprite/FrontWheel/FWheelSprite"})
      Tint(RendererAt(scooter, path), paint);
  }
  Engine& engine = Engine::Get();
  for (size_t i = 0; i < Character->childCount(); ++i) {
    GameObject* part = Character->GetChild(i);
    for (size_t k = 0; k < part->childCount(); ++k)
      if (part->GetChild(k)->CompareTag("Acc")) engine.Destroy(part->GetChild(k));
  }
  const auto& catalogue = Accessories::AccessoriesInfo();
  for (int index : GetSelectedAccessories()) {
    // The profile may hold more flags than the catalogue has entries; the surplus is skipped.
    if (index >= static_cast<int>(catalogue.size())) continue;
    const AccessoryInfo& a = catalogue[static_cast<size_t>(index)];
    GameObject* on = Character->FindChild(a.SpawnOn);
    if (!on) continue;
    GameObject* acc = engine.CreateObject(a.Name, on);
    acc->tag = "Acc";
    acc->transform.localPosition = a.GameSpawnPos;
    // The z of GameSpawnPos doubles as the rotation, with -1 meaning "use SpawnRot": z 30 turns
    // the accessory by 30, while z -1 with SpawnRot 15 turns it by 15.
    acc->transform.localRotation = a.GameSpawnPos.z != -1 ? a.GameSpawnPos.z : static_cast<float>(a.SpawnRot);
    // The exact comparison works because 218.75 has an exact float representation; every other
    // size gets scale 1.
    float scale = a.PrevSize == 218.75f ? 2.1875f : 1.0f;
    acc->transform.localScale = {scale, scale, scale};
    auto* r = acc->AddComponent<SpriteRenderer>();
    r->SetSprite(gm.GetAccessorySprite(a.Name));
    if (pm) r->color = Colors::GetColor(pm->AccessoriesColor);
    r->sortingLayerName = "Accessories";
    // Reverses the catalogue order: SortOrder 3 becomes 997, above SortOrder 5 at 995.
    r->sortingOrder = 1000 - a.SortOrder;
  }
}
