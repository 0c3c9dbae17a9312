#pragma once
#include <stop_token>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Recipe.h"

namespace engine::recipe {

// Pure function of the recipe: the same recipe always gives the same samples. A stop request ends
// the work early (checked per note) and leaves an incomplete clip, to be thrown away.
AudioClip Render(const Recipe& recipe, const std::stop_token& stop = {});

}  // namespace engine::recipe
