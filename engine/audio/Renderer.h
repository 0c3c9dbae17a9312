#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/audio/Recipe.h"

namespace engine::recipe {

// Pure function of the recipe: the same recipe always gives the same samples.
AudioClip Render(const Recipe& recipe);

}  // namespace engine::recipe
