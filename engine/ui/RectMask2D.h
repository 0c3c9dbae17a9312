#pragma once
// Clips the object's children (drawing and the pointer) to the object's rectangle: the viewport of a
// scrolling list.
#include "engine/core/Component.h"

namespace engine {

class RectMask2D : public Component {};

}  // namespace engine
