/*
 * Multiplies the colour by the current tint, channel by channel; a source that is no TintSource
 * counts as none.
 */
#include "engine/ui/Graphic.h"

namespace engine {

Color Graphic::drawColor() const {
  const auto* source = dynamic_cast<const TintSource*>(tintSource_.get());
  if (!source) return color;
  Color t = source->CurrentTint();
  return {color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a};
}

}  // namespace engine
