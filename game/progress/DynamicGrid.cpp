/*
 * Sizes a grid's cells and scrolls it to the entry that matters. Start caches the components and
 * launches SetUpCells, which sizes the cells at the end of the frame and then starts centring;
 * once SetupDone is set, each later OnEnable starts centring directly. Center selects the level or
 * leaderboard calculation, and ApplyWhileOpening keeps writing the resulting offsets until the
 * screen's animation is over.
 */
#include "game/progress/DynamicGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Animator.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/online/Leaderboard.h"
#include "game/progress/LevelsManager.h"

using namespace engine;

// H is the height that does not fit in view, and max.y - min.y equals H in each case, so only the
// scroll position varies. With 30 levels, 3 columns, 4 rows, height 100 and currentLevel 13, the
// 1-based row c is 5, H is 600 and lastMiddleRow is 7, which gives 350 and -250.
DynamicGrid::Offsets DynamicGrid::LevelsOffsets(int count, int currentLevel, float cols, float rows, float cellHeight) {
  float h = cellHeight;
  float c = std::ceil(static_cast<float>(currentLevel + 1) / cols);
  float H = std::max(0.0f, std::abs(h * static_cast<float>(count) / cols) - h * rows);
  float lastMiddleRow = std::ceil(static_cast<float>(count) / cols) - 3;
  if (c <= 1) return {{0, 0}, {0, -H}};
  if (c <= lastMiddleRow) return {{0, (c - 1.5f) * h}, {0, (c - 1.5f) * h - H}};
  return {{0, H}, {0, 0}};
}

// Leaves three rows above the local player, except near the top and on the last row. With 20 rows
// of height 50, 5 visible and localRow 10, H is 750 and the offsets are 350 and -400.
DynamicGrid::Offsets DynamicGrid::LeaderboardOffsets(int count, int localRow, float rows, float cellHeight) {
  float h = cellHeight;
  float H = std::max(0.0f, std::abs(h * static_cast<float>(count)) - h * rows);
  int c = localRow;
  if (c <= 3) return {{0, 0}, {0, -H}};
  if (c == count - 1) return {{0, H}, {0, 0}};
  return {{0, h * static_cast<float>(c - 3)}, {0, h * static_cast<float>(c - 3) - H}};
}

// The negated comparisons also reject NaN, which a plain "cols < 1" would let through.
Status DynamicGrid::Validate() const {
  // Both divide the list's size: a count below one cell would make cells infinite or negative.
  if (!(cols >= 1)) return Status::Error("cols must be at least 1, not " + std::to_string(cols));
  if (!(rows >= 1)) return Status::Error("rows must be at least 1, not " + std::to_string(rows));
  return Status::Ok();
}

void DynamicGrid::Start() {
  if (SetupDone) return;
  SetupDone = true;
  _gm = GameManager::gm;
  rect_ = GetComponent<RectTransform>();
  grid_ = GetComponent<GridLayoutGroup>();
  if (!rect_ || !grid_) {
    log::Warning("DynamicGrid on \"" + gameObject().Path() + "\" needs a RectTransform and a GridLayoutGroup");
    return;
  }
  StartRoutine(SetUpCells());
}

void DynamicGrid::OnEnable() {
  // Before Start has run there are no cached components or cell sizes to centre with; SetUpCells
  // does the first centring.
  if (SetupDone) StartCentring();
}

Routine DynamicGrid::SetUpCells() {
  co_await EndOfFrame{};
  // Start checked both, but either may have been destroyed during the wait.
  if (!rect_ || !grid_) co_return;
  UiRect own = rect_->rect();
  Vector2 cell{own.width() / cols - static_cast<float>(spacecol), own.height() / rows - static_cast<float>(spacerow)};
  grid_->spacing = {static_cast<float>(spacecol), static_cast<float>(spacerow)};
  int children = static_cast<int>(gameObject().childCount());
  if (ChangeSize) {
    Vector2 size = rect_->sizeDelta;
    if (Vertical) {
      cell.y += 2.0f * static_cast<float>(spacerow) / rows;
      // Counts only the rows beyond the visible ones: 30 children in 3 columns make 10 rows, so
      // with 4 visible and cells 95 high the size is 570. A list that fits gets 0.
      size.y = std::max(0.0f, cell.y * (std::ceil(static_cast<float>(children) / cols) - rows));
    } else {
      cell.x += 2.0f * static_cast<float>(spacecol) / cols;
      size.x = std::max(0.0f, cell.x * (std::ceil(static_cast<float>(children) / rows) - cols));
    }
    rect_->sizeDelta = size;
  }
  // Spacing wider than a cell's share would make the size negative. This must be set before
  // centring, which reads cellSize.y.
  grid_->cellSize = {std::max(0.0f, cell.x), std::max(0.0f, cell.y)};
  StartCentring();
}

void DynamicGrid::StartCentring() {
  if (Center == "levels") StartRoutine(CenterLevels());
  else if (Center == "leaderboard") StartRoutine(CenterLeaderboard());
}

Routine DynamicGrid::CenterLevels() {
  if (!_gm || !grid_ || !_gm->_lms) co_return;
  Offsets offsets = LevelsOffsets(static_cast<int>(_gm->_lms->AllLevels.size()), _gm->CurrentLevel, cols, rows, grid_->cellSize.y);
  co_await ApplyWhileOpening(offsets, "level", "OpenLevelsMenu");
}

Routine DynamicGrid::CenterLeaderboard() {
  co_await EndOfFrame{};
  if (!_gm || !grid_) co_return;
  int count = static_cast<int>(gameObject().childCount());
  int local = 0;
  // The index in AllPlayers serves as the row number, so the rows must be in the same order. With
  // no local player it stays 0, which shows the top.
  if (_gm->_lb)
    for (size_t i = 0; i < _gm->_lb->AllPlayers.size(); ++i)
      if (_gm->_lb->AllPlayers[i].LocalPlayer) local = static_cast<int>(i);
  co_await ApplyWhileOpening(LeaderboardOffsets(count, local, rows, grid_->cellSize.y), "finish", "OpenFinish");
}

// Holds the list at its target while the screen's opening animation runs, so the layout settling
// during the animation cannot move it away.
Routine DynamicGrid::ApplyWhileOpening(Offsets offsets, std::string screen, std::string state) {
  GameObject* holder = !_gm ? nullptr : screen == "level" ? _gm->LevelMenuCanvas.get() : _gm->CompletedCanvas.get();
  Ref<Animator> animator = holder ? holder->GetComponent<Animator>() : nullptr;
  auto apply = [this, &offsets] {
    // Checked on each call, since the component may vanish between frames.
    if (!rect_) return;
    rect_->SetOffsetMax(offsets.max);
    rect_->SetOffsetMin(offsets.min);
  };
  if (!animator) {
    apply();
    co_return;
  }
  // Both refer to objects kept in the coroutine's own frame, so they stay valid while it is
  // suspended.
  const Ref<Animator>& screenAnimator = animator;
  const std::string& opened = state;
  // Also ends when the animator is destroyed; otherwise the routine would wait forever.
  co_await WaitUntil{[&screenAnimator, &opened] { return !screenAnimator || screenAnimator->IsInState(0, opened); }};
  // A normalized time of 1 is the end of the animation, so the loop stops once it is past that.
  while (animator && animator->GetNormalizedTime(0) <= 1) {
    apply();
    co_await NextFrame{};
  }
  apply();
}

ENGINE_REGISTER_COMPONENT(DynamicGrid, [](FieldTable<DynamicGrid>& t) {
  t.Field("cols", &DynamicGrid::cols)
      .Field("rows", &DynamicGrid::rows)
      .Field("spacecol", &DynamicGrid::spacecol)
      .Field("spacerow", &DynamicGrid::spacerow)
      .Field("ChangeSize", &DynamicGrid::ChangeSize)
      .Field("Vertical", &DynamicGrid::Vertical)
      .Field("Center", &DynamicGrid::Center);
});
