#pragma once
// Places the object's active children with a RectTransform in a grid of equal cells, filling rows
// from the upper left (or columns, with startAxis Vertical). The number of columns is fixed, or of
// rows, or (Flexible) as many columns as fit the width. The block of cells sits inside the padding
// by childAlignment. Children's anchors are set to the upper left, their size to the cell size.
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace engine {

template <class T>
class FieldTable;

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  static void Fields(FieldTable<RectOffset>& t);
};

enum class GridAxis { Horizontal, Vertical };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

class GridLayoutGroup : public LayoutGroup {
 public:
  RectOffset padding;
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  GridAxis startAxis = GridAxis::Horizontal;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;

  // Columns and rows the grid uses for n children in a rectangle this wide and high.
  std::pair<int, int> CellCounts(int n, Vector2 ownSize) const;
  void Arrange(GameObject& object, const UiRect& ownRect) override;
  Status Validate() const override;
};

}  // namespace engine
