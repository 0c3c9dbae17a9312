#include "game/drawing/Drawing.h"

#include <charconv>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Layers.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/PolygonSplit.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/drawing/Ink.h"
#include "game/level/AreaBounds.h"
#include "game/level/LevelManager.h"
#include "game/progress/LevelsManager.h"

using namespace engine;

namespace {
const Color kToolOn = Color::FromBytes(143, 209, 79, 255);
const Color kToolOff = Color::FromBytes(143, 209, 79, 100);

// Length, in stroke widths, over which an end that rests on ground rises to the full width. A
// square end is a step of up to the whole width; the front wheel (radius 0.68) meets its corner
// 45-65 degrees off the vertical, is stopped in one physics step and the rider goes over the bars.
// Measured on flat ground, strokes 0.3-0.5 wide started from a quarter width below to half a width
// above the surface, launches of 20-50 u/s: square ends threw the rider in 6 to 15 of 28 runs; a
// ramp of 2.5 widths still pitched the nose 33 degrees at 50 u/s; 5 widths (a slope of about 11
// degrees) kept it within 13 degrees in every run.
constexpr float kEndRampWidths = 5;
// How close ground must come to an end's lower corner for the end to count as resting on it. A
// stroke started on the ground or up to half its width above it has that corner on or in the
// ground; half a width more lets a slip of the finger pass and leaves at most a half-width step
// under the ramp's tip, which the wheel was measured to take at 20-40 u/s. Higher starts stay steps.
constexpr float kRestingReachWidths = 0.5f;
const unsigned kGroundLayers = layers::Mask(layers::kCollidable) | layers::Mask(layers::kLine);

void SaveLevels() {
  if (GameManager::gm && GameManager::gm->_lms) GameManager::gm->_lms->SaveLevels();
}
void PlayUiSound() {
  if (GameManager::gm && GameManager::gm->_som) GameManager::gm->_som->PlaySfx("UISFX");
}
}  // namespace

// The whole text after the slash must be a number: "Line3/12" gives 12, while "Line3/" (still
// being drawn) and "Line3/12x" give nothing.
std::optional<int> Drawing::CostOf(const GameObject& stroke) {
  size_t slash = stroke.name.find('/');
  if (slash == std::string::npos || slash + 1 >= stroke.name.size()) return std::nullopt;
  int value = 0;
  const char* first = stroke.name.data() + slash + 1;
  const char* last = stroke.name.data() + stroke.name.size();
  auto [p, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || p != last) return std::nullopt;
  return value;
}

Status Drawing::Validate() const {
  // Written as a negation so that NaN is rejected too; Update divides by Gap.
  if (!(Gap > 0)) return Status::Error("Gap must be greater than 0");
  if (!(Width > 0)) return Status::Error("Width must be greater than 0");
  return Status::Ok();
}

void Drawing::Start() {
  _gm = GameManager::gm;
  if (_gm) _lm = _gm->_lm;
  if (!ParentObject) ParentObject = &gameObject();
  // Needs _gm and ParentObject set above. It runs even with drawing disabled, so RestoreStroke has
  // an object to fill.
  RefreshLine();
  if (!ENABLE_DRAWING) {
    if (_gm && _gm->DrawingCanvas)
      for (const char* c : {"Material", "Clear", "Undo", "Redo"})
        if (GameObject* o = _gm->DrawingCanvas->FindChild(c)) o->SetActive(false);
    return;
  }
  if (GameObject* start = Engine::Get().FindWithTag("Start")) SpawnBounds = start->GetComponent<AreaBounds>();
}

Ink* Drawing::ink() const { return _lm ? &_lm->ink : nullptr; }

void Drawing::BlinkMaterial() {
  if (!_gm || !_gm->DrawingCanvas) return;
  // Update asks for this on each held frame that cannot draw, so the trigger is left alone while
  // the blink is already playing. The layer count is checked before layer 2 is queried.
  if (Animator* a = _gm->DrawingCanvas->GetComponent<Animator>())
    if (!(a->layerCount() > 2 && a->IsInState(2, "MaterialBlink"))) a->SetTrigger("MaterialBlink");
}

// The renderer mirrors pointsList point for point; RedoLinePos later reads the stroke back from
// it.
void Drawing::AddPoint(Vector2 p) {
  pointsList.push_back(p);
  if (!line) return;
  line->SetPositionCount(static_cast<int>(pointsList.size()));
  line->SetPosition(line->positionCount() - 1, Vector3(p.x, p.y, 0));
}

void Drawing::Update() {
  Input& in = Engine::Get().input();
  bool drawing = _gm && _gm->LevelState == "drawing";
  if (in.pointerHeld() && drawing && ENABLE_DRAWING) {
    // The interface blocks only the start of a stroke; one already begun may pass over it.
    if (in.IsPointerOverInterface() && pointsList.empty()) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    Vector2 screen = in.pointerPosition();
    Vector3 world = cam->ScreenToWorldPoint(Vector3(screen.x, screen.y, 0));
    mousePos = {world.x, world.y};
    bool inSpawn = SpawnBounds && SpawnBounds->CheckIfInBounds(mousePos);
    // Past this test ink() is not null, which the spending loop below relies on. A stroke of two
    // or more points is finished here as if the pointer were lifted; a lone point is dropped,
    // which costs nothing as it was free.
    if (inSpawn || !ink() || ink()->left() <= 0) {
      if (pointsList.size() < 2) {
        BlinkMaterial();
        pointsList.clear();
      } else {
        SetLine();
      }
      return;
    }
    if (pointsList.empty()) {
      AddPoint(mousePos);  // the first point is free
      return;
    }
    float d = Vector2::Distance(pointsList.back(), mousePos);
    // The last point stays put until the pointer is more than one Gap away, so small moves add up
    // over frames instead of being lost.
    if (d <= Gap) return;
    // Fills the distance of a fast drag with evenly spaced points: with Gap 0.5 and d 1.7, three
    // points are added and the remaining 0.2 waits for the next move. Running out of ink stops the
    // loop early.
    int n = static_cast<int>(std::floor(d / Gap));
    for (int i = 0; i < n && ink()->SpendOne(); ++i) {
      Vector2 last = pointsList.back();
      AddPoint(last + (mousePos - last).Normalized() * Gap);
    }
  } else if (in.pointerUp() && ENABLE_DRAWING) {
    // Not tied to LevelState, so a stroke begun while drawing is still closed if the state has
    // changed before the pointer is lifted.
    FinishStroke();
  }
}

void Drawing::FinishStroke() {
  if (pointsList.size() >= 2) SetLine();
  else pointsList.clear();
}

void Drawing::DestroyInactive() {
  for (auto& s : inactiveList)
    if (s) Engine::Get().Destroy(s.get());
  inactiveList.clear();
}

void Drawing::SetLine() {
  // A new stroke after a clear gives up the cleared ones. The flag has to drop here, or the next
  // Redo would treat the list as a whole cleared drawing.
  if (JustClearedAll) {
    JustClearedAll = false;
    for (auto& s : inactiveList)
      if (s && ParentObject && s->parent() == ParentObject.get()) Engine::Get().Destroy(s.get());
    inactiveList.clear();
  }
  // Every point after the first was paid for as it was added.
  Commit(pointsList.empty() ? 0 : static_cast<int>(pointsList.size()) - 1);
  SaveLevels();
}

// Overwrites any points in progress. The cost comes from the caller, not from the number of
// points, and is charged even beyond the stock. Unlike SetLine, this does not save the levels.
void Drawing::RestoreStroke(const std::vector<Vector2>& points, int cost) {
  pointsList = points;
  if (line) {
    std::vector<Vector3> positions;
    positions.reserve(points.size());
    for (Vector2 p : points) positions.emplace_back(p.x, p.y, 0);
    line->SetPositions(positions);
  }
  if (Ink* i = ink()) i->Charge(cost);
  Commit(cost);
}

// The order matters: the name must carry the cost before RefreshLine reads it, and the collider
// must be built before RefreshLine empties pointsList. Emptying the redo list means a new stroke
// ends the chance to redo older ones.
void Drawing::Commit(int cost) {
  if (CurrentLine) CurrentLine->name += std::to_string(cost);
  activeList.push_back(CurrentLine);
  DestroyInactive();
  AddCollider();
  RefreshLine();
}

void Drawing::RefreshLine() {
  // On the first call there is no stroke to record. After Commit the name is complete, for example
  // "Line3/5", so its points are stored with cost 5.
  if (CurrentLine)
    if (auto cost = CostOf(*CurrentLine); cost && _lm) _lm->LevelLines.push_back({pointsList, *cost});
  ++LineNr;
  GameObject* stroke = Engine::Get().CreateObject("Line" + std::to_string(LineNr) + "/", ParentObject.get());
  stroke->layer = layers::kLine;
  stroke->tag = "Drawing";
  stroke->transform.SetPosition({0, 0, 0});
  stroke->transform.SetRotation(0);
  stroke->transform.localScale = {1, 1, 1};
  auto* renderer = stroke->AddComponent<LineRenderer>();
  renderer->useWorldSpace = true;
  renderer->SetWidth(Width);
  renderer->startColor = StartColor;
  renderer->endColor = EndColor;
  renderer->numCornerVertices = 3;
  renderer->numCapVertices = 3;
  renderer->sortingLayerName = "Lines";
  // Later strokes get a higher order; ClearAll restarts the count.
  renderer->sortingOrder = LineNr;
  CurrentLine = stroke;
  line = renderer;
  pointsList = {};
  RefreshButtonVisual();
}

// Turns VectorAB a quarter turn counter-clockwise and scales it to Width, or to the opposite side
// when Even is false: (3, 4) with Width 0.05 gives (-0.04, 0.03). VectorAB must not have zero
// length, as it is divided by its magnitude.
Vector2 Drawing::FindPoint(bool Even, float Width, Vector2 VectorAB) {
  Vector2 perpendicular{-VectorAB.y, VectorAB.x};
  return perpendicular / VectorAB.Magnitude() * (Even ? Width : -Width);
}

// Needs at least two points, since the ends look at their neighbours. Inner points are offset
// across the line joining their two neighbours, which evens out corners. For (0, 0), (1, 0) and
// width 0.1 the result is (0, -0.05), (1, -0.05), (1, 0.05), (0, 0.05).
std::vector<Vector2> Drawing::Outline(const std::vector<Vector2>& P, float width) {
  size_t N = P.size();
  float w = width * 0.5f;
  std::vector<Vector2> out(2 * N);
  for (size_t k = 0; k < N; ++k) {
    if (k == 0) out[k] = P[0] + FindPoint(true, w, P[0] - P[1]);
    else if (k == N - 1) out[k] = P[N - 1] + FindPoint(false, w, P[N - 1] - P[N - 2]);
    else out[k] = P[k] + FindPoint(true, w, P[k - 1] - P[k + 1]);
  }
  for (size_t i = N; i < 2 * N; ++i) {
    // Walks the points backwards so the band closes into one loop: with N = 3, i = 3, 4, 5 gives k
    // = 2, 1, 0.
    size_t k = 2 * N - 1 - i;
    if (i == N) out[i] = P[N - 1] + FindPoint(true, w, P[N - 1] - P[N - 2]);
    else if (i == 2 * N - 1) out[i] = P[0] + FindPoint(false, w, P[0] - P[1]);
    else out[i] = P[k] + FindPoint(true, w, P[k + 1] - P[k - 1]);
  }
  return out;
}

Vector2 Drawing::LowerCorner(const std::vector<Vector2>& outline, End end) {
  size_t n = outline.size();
  Vector2 a = end == End::First ? outline[0] : outline[n / 2 - 1];
  Vector2 b = end == End::First ? outline[n - 1] : outline[n / 2];
  return a.y <= b.y ? a : b;
}

std::vector<Vector2> Drawing::RampEnds(const std::vector<Vector2>& P, const std::vector<Vector2>& outline,
                                       float rampLength, bool first, bool last) {
  size_t N = P.size();
  if (N < 3 || outline.size() != 2 * N || !(rampLength > 0) || !(first || last)) return outline;
  // Side A is outline[k], side B outline[2N-1-k]; each keeps the share of the width it is given.
  std::vector<float> keepA(N, 1), keepB(N, 1);
  auto ramp = [&](End end) {
    size_t e = end == End::First ? 0 : N - 1;
    bool aIsUpper = outline[e].y > outline[2 * N - 1 - e].y;
    std::vector<float>& keep = aIsUpper ? keepA : keepB;
    float along = 0;
    for (size_t i = 0; i < N && along < rampLength; ++i) {
      size_t k = end == End::First ? i : N - 1 - i;
      if (i > 0) along += Vector2::Distance(P[k], P[end == End::First ? k - 1 : k + 1]);
      keep[k] = std::min(keep[k], along / rampLength);
    }
  };
  if (first) ramp(End::First);
  if (last) ramp(End::Last);
  std::vector<Vector2> moved(2 * N);
  for (size_t k = 0; k < N; ++k) {
    Vector2 a = outline[k], b = outline[2 * N - 1 - k];
    // Weighted so that keeping all gives the corner itself and keeping none the other side's.
    moved[k] = a * keepA[k] + b * (1 - keepA[k]);
    moved[2 * N - 1 - k] = b * keepB[k] + a * (1 - keepB[k]);
  }
  // A ramp's tip brings the upper corner onto the lower one: one vertex is left there.
  std::vector<Vector2> out;
  out.reserve(moved.size());
  for (size_t i = 0; i < moved.size(); ++i)
    if (!(moved[i] == moved[(i + 1) % moved.size()])) out.push_back(moved[i]);
  return out;
}

void Drawing::AddCollider() {
  if (!CurrentLine || pointsList.size() < 2) return;
  std::vector<Vector2> outline = Outline(pointsList, Width);
  if (pointsList.size() >= 3) {
    auto resting = [&](End end) {
      return Physics2D::OverlapCircle(LowerCorner(outline, end), Width * kRestingReachWidths, kGroundLayers) != nullptr;
    };
    outline = RampEnds(pointsList, outline, Width * kEndRampWidths, resting(End::First), resting(End::Last));
  }
  auto* collider = CurrentLine->AddComponent<PolygonCollider2D>();
  if (polygon::IsSimple(outline) && collider->SetPath(outline)) return;
  // A stroke that crosses itself (a loop) has no simple outline: one box per segment keeps it solid.
  float w = Width * 0.5f;
  std::vector<PolygonCollider2D::Path> boxes;
  boxes.reserve(pointsList.size() - 1);
  for (size_t k = 0; k + 1 < pointsList.size(); ++k) {
    Vector2 a = pointsList[k], b = pointsList[k + 1];
    Vector2 n = FindPoint(true, w, b - a);
    boxes.push_back({a - n, b - n, b + n, a + n});
  }
  collider->SetPaths(std::move(boxes));
}

void Drawing::Undo() {
  // A stroke in progress becomes the newest one, so it is the one undone; finishing it has also
  // emptied the redo list.
  FinishStroke();
  PlayUiSound();
  if (activeList.empty()) return;
  Ref<GameObject> s = activeList.back();
  if (s && ink()) ink()->Refund(CostOf(*s).value_or(0));
  if (s) s->SetActive(false);
  inactiveList.push_back(s);
  activeList.pop_back();
  RefreshButtonVisual();
  // LevelLines grows and shrinks at the same end as activeList, so the entry removed belongs to
  // the hidden stroke.
  if (_lm && !_lm->LevelLines.empty()) _lm->LevelLines.pop_back();
  SaveLevels();
}

void Drawing::Redo() {
  FinishStroke();
  PlayUiSound();
  int a = 0;
  // Leaves the stroke in inactiveList, because RedoLinePos looks it up there by index; the callers
  // below remove it afterwards.
  auto bringBack = [&](size_t index) {
    Ref<GameObject> s = inactiveList[index];
    int cost = s ? CostOf(*s).value_or(0) : 0;
    a += cost;
    if (s) s->SetActive(true);
    if (_lm) _lm->LevelLines.push_back({RedoLinePos(static_cast<int>(index)), cost});
    activeList.push_back(s);
  };
  if (JustClearedAll) {
    JustClearedAll = false;
    // Oldest first, which restores the drawing order the strokes had before the clear.
    for (size_t i = 0; i < inactiveList.size(); ++i) bringBack(i);
    inactiveList.clear();
  } else if (!inactiveList.empty()) {
    bringBack(inactiveList.size() - 1);
    inactiveList.pop_back();
  }
  // Charged once as a sum, so strokes costing 3 and 5 cause a single change of 8 for the ink's
  // listeners.
  if (ink()) ink()->Charge(a);
  RefreshButtonVisual();
  SaveLevels();
}

void Drawing::ClearAll() {
  FinishStroke();
  PlayUiSound();
  LineNr = 0;
  inactiveList.clear();
  // Must follow FinishStroke, since finishing a stroke resets the flag. It makes the next Redo
  // bring back the whole drawing at once.
  JustClearedAll = true;
  if (ink()) ink()->Refund(ink()->spent());
  for (auto& s : activeList) {
    if (s) s->SetActive(false);
    inactiveList.push_back(s);
  }
  activeList.clear();
  RefreshButtonVisual();
  if (_lm) _lm->LevelLines.clear();
  SaveLevels();
}

std::vector<Vector2> Drawing::RedoLinePos(int index) const {
  std::vector<Vector2> out;
  if (index < 0 || index >= static_cast<int>(inactiveList.size()) || !inactiveList[index]) return out;
  if (auto* r = inactiveList[index]->GetComponent<LineRenderer>())
    for (int i = 0; i < r->positionCount(); ++i) {
      Vector3 p = r->GetPosition(i);
      out.push_back({p.x, p.y});
    }
  return out;
}

// Called after each change to the two lists. Missing icons or buttons are skipped, so a canvas may
// lack some tools.
void Drawing::RefreshButtonVisual() {
  if (!_gm || !_gm->DrawingCanvas) return;
  GameObject& canvas = *_gm->DrawingCanvas;
  auto set = [&](const char* tool, bool enabled) {
    std::string t = tool;
    if (GameObject* icon = canvas.Find(t + "/" + t + "Icon"))
      if (Image* img = icon->GetComponent<Image>()) img->color = enabled ? kToolOn : kToolOff;
    if (GameObject* touch = canvas.Find(t + "/TouchDetect"))
      if (Button* b = touch->GetComponent<Button>()) b->interactable = enabled;
  };
  set("Clear", !activeList.empty());
  set("Undo", !activeList.empty());
  set("Redo", !inactiveList.empty());
}

ENGINE_REGISTER_COMPONENT(Drawing, [](FieldTable<Drawing>& t) {
  t.Field("ENABLE_DRAWING", &Drawing::ENABLE_DRAWING)
      .Field("MaterialPath", &Drawing::MaterialPath)
      .Field("StartColor", &Drawing::StartColor)
      .Field("EndColor", &Drawing::EndColor)
      .Field("Width", &Drawing::Width)
      .Field("Gap", &Drawing::Gap, kRequired)
      .Field("ParentObject", &Drawing::ParentObject);
});
