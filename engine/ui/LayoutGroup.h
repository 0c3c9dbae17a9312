#pragma once
// A component that places the RectTransforms of its object's children.
#include "engine/core/Component.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class LayoutGroup : public Component {
 public:
  // Sets the children's anchors, positions and sizes inside the object's own rectangle.
  virtual void Arrange(GameObject& object, const UiRect& ownRect) = 0;
};

}  // namespace engine
