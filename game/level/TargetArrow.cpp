#include "game/level/TargetArrow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/GameManager.h"

using namespace engine;

namespace {
// A little beyond the screen edge still counts as on screen, and the arrow stays clear of the edge.
constexpr float kOnScreenMargin = 0.01f;
constexpr float kEdgeMin = 0.05f, kEdgeMax = 0.94f;
}  // namespace

void TargetArrow::Start() {
  _gm = GameManager::gm;
  if (!Arrow) Arrow = GetComponent<SpriteRenderer>();
  // Hidden until the run places it: the drawing phase shows the whole route anyway.
  if (Arrow) Arrow->SetEnabled(false);
  if (GameObject* finish = Engine::Get().FindWithTag("Finish")) Target = finish->FindChild("ChestClosed");
}

void TargetArrow::Update() {
  if (!_gm || _gm->LevelState != "playing" || !Target || !Arrow) return;
  Camera* cam = Camera::main();
  if (!cam) return;
  Vector3 chest = Target->transform.position();
  Vector3 v = cam->WorldToViewportPoint(chest);
  if (v.x > -kOnScreenMargin && v.x < 1 + kOnScreenMargin && v.y > -kOnScreenMargin && v.y < 1 + kOnScreenMargin) {
    Arrow->SetEnabled(false);
    return;
  }
  Vector3 d = chest - cam->transform().position();
  Transform& arrow = Arrow->transform();
  arrow.SetRotation(std::atan2(d.y, d.x) * kRad2Deg + 180.0f);
  Arrow->SetEnabled(true);
  arrow.SetPosition(cam->ViewportToWorldPoint(
      Vector3(std::clamp(v.x, kEdgeMin, kEdgeMax), std::clamp(v.y, kEdgeMin, kEdgeMax), v.z)));
}

ENGINE_REGISTER_COMPONENT(TargetArrow, [](FieldTable<TargetArrow>& t) { t.Field("Arrow", &TargetArrow::Arrow); });
