#pragma once
// Renders clips from the JSON sound recipes under content/sounds (format in content/sounds/README.md).
// A recipe that cannot be read or is malformed logs one warning naming its file and gives no clip,
// so the sound it stands for simply does not play. Warnings go to `warn`.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"

namespace engine {

class Synth {
 public:
  // The clip is named by the recipe's "name", else by the file's stem.
  static std::shared_ptr<const AudioClip> RenderFile(const std::filesystem::path& path, const AudioLogSink& warn = {});
  // `sourceName` names the recipe in warnings; its stem is the clip's name when the recipe gives none.
  static std::shared_ptr<const AudioClip> RenderText(std::string_view recipeJson, const std::string& sourceName,
                                                     const AudioLogSink& warn = {});
  // Every *.json file of the folder in file-name order; recipes that fail are left out.
  static std::vector<std::shared_ptr<const AudioClip>> RenderDirectory(const std::filesystem::path& folder,
                                                                       const AudioLogSink& warn = {});
};

}  // namespace engine
