/*
 * Works out a grid's shape from the child count and the room, then writes anchors, size and
 * position into each child's RectTransform. Arrange gathers the active children, asks CellCounts
 * for columns and rows, aligns the block they fill and places them in child order. Validate holds
 * the limits this arithmetic relies on, such as a fixed count of at least 1, which is used as a
 * divisor.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {
int CeilDiv(int a, int b) { return (a + b - 1) / b; }
}  // namespace

std::pair<int, int> GridLayoutGroup::CellCounts(int n, Vector2 ownSize) const {
  int cols = 1, rows = 1;
  switch (constraint) {
    case GridConstraint::FixedColumnCount:
      cols = constraintCount;
      rows = CeilDiv(std::max(n, 1), cols);
      break;
    case GridConstraint::FixedRowCount:
      rows = constraintCount;
      cols = CeilDiv(std::max(n, 1), rows);
      break;
    case GridConstraint::Flexible: {
      float width = ownSize.x - padding.left - padding.right;
      // n cells need only n - 1 gaps, so one spacing is added to the width: 320 wide with cells of
      // 100 and gaps of 10 gives 330 / 110 = 3 columns. The 0.001 keeps an exact fit from rounding
      // down to 2.
      cols = cellSize.x + spacing.x <= 0
                 ? std::max(n, 1)
                 : std::max(1, static_cast<int>(std::floor((width + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
      rows = CeilDiv(std::max(n, 1), cols);
      break;
    }
  }
  return {cols, rows};
}

void GridLayoutGroup::Arrange(GameObject& object, const UiRect& ownRect) {
  std::vector<RectTransform*> cells;
  for (size_t i = 0; i < object.childCount(); ++i) {
    GameObject& child = *object.GetChild(i);
    if (!child.activeSelf()) continue;
    if (auto* rt = child.GetComponent<RectTransform>()) cells.push_back(rt);
  }
  if (cells.empty()) return;
  int n = static_cast<int>(cells.size());
  auto [cols, rows] = CellCounts(n, ownRect.size());
  // Alignment uses the columns and rows that really hold cells: 2 children in 5 fixed columns are
  // centred as a block 2 wide.
  int usedCols = std::clamp(startAxis == GridAxis::Horizontal ? cols : CeilDiv(n, rows), 1, n);
  int usedRows = std::clamp(startAxis == GridAxis::Horizontal ? CeilDiv(n, cols) : rows, 1, n);
  Vector2 block{usedCols * cellSize.x + (usedCols - 1) * spacing.x, usedRows * cellSize.y + (usedRows - 1) * spacing.y};
  Vector2 room{ownRect.width() - padding.left - padding.right, ownRect.height() - padding.top - padding.bottom};
  // The remainder by 3 picks the horizontal place and the quotient the vertical one, as 0, half or
  // all of the spare room: 5 gives all of the width and half of the height.
  int a = static_cast<int>(childAlignment);
  Vector2 start{padding.left + (room.x - block.x) * 0.5f * static_cast<float>(a % 3),
                padding.top + (room.y - block.y) * 0.5f * static_cast<float>(a / 3)};
  for (int i = 0; i < n; ++i) {
    int col = startAxis == GridAxis::Horizontal ? i % cols : i / rows;
    int row = startAxis == GridAxis::Horizontal ? i / cols : i % rows;
    // Distance of the cell's upper-left corner from the grid's upper-left corner (y down).
    Vector2 at{start.x + static_cast<float>(col) * (cellSize.x + spacing.x),
               start.y + static_cast<float>(row) * (cellSize.y + spacing.y)};
    RectTransform& rt = *cells[i];
    rt.anchorMin = rt.anchorMax = {0, 1};
    rt.sizeDelta = cellSize;
    // The position is that of the pivot, with y up from the top edge, hence the minus. A 100 x 100
    // cell at (10, 20) with a centred pivot gets (60, -70).
    rt.anchoredPosition = {at.x + cellSize.x * rt.pivot.x, -(at.y + cellSize.y * (1 - rt.pivot.y))};
  }
}

Status GridLayoutGroup::Validate() const {
  if (cellSize.x < 0 || cellSize.y < 0) return Status::Error("cellSize must not be negative");
  if (constraint != GridConstraint::Flexible && constraintCount < 1) return Status::Error("constraintCount must be at least 1");
  return Status::Ok();
}

}  // namespace engine
