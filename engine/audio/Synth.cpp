/*
 * Turns JSON recipe text into finished audio clips. A folder is listed and sorted, each file found
 * is read whole, and its text goes to the parser and then to the renderer. A recipe that fails
 * comes back as a null clip, which the folder pass drops. No state is kept between calls.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/audio/Recipe.h"
#include "engine/audio/Renderer.h"

namespace engine {

std::shared_ptr<const AudioClip> Synth::RenderFile(const std::filesystem::path& path, const AudioLogSink& warn) {
  std::error_code error;
  std::ifstream in(path, std::ios::binary);
  // The error_code overload makes a missing path yield false instead of throwing.
  const bool readable = std::filesystem::is_regular_file(path, error) && in;
  std::string text;
  if (readable) text.assign(std::istreambuf_iterator<char>(in), {});
  if (!readable || in.bad()) {
    AudioWarning(warn, "Sound recipe '" + path.string() + "' cannot be read; it will not play");
    return nullptr;
  }
  return RenderText(text, path.string(), warn);
}

std::shared_ptr<const AudioClip> Synth::RenderText(std::string_view recipeJson, const std::string& sourceName,
                                                   const AudioLogSink& warn) {
  try {
    // Just the stem is passed on: "sounds/jump.json" offers "jump" as the name.
    const recipe::Recipe recipe = recipe::ParseRecipe(recipeJson, std::filesystem::path(sourceName).stem().string());
    return std::make_shared<const AudioClip>(recipe::Render(recipe));
  } catch (const recipe::RecipeError& error) {
    AudioWarning(warn, "Sound recipe '" + sourceName + "' is invalid (" + error.what() + "); it will not play");
    return nullptr;
  }
}

std::vector<std::shared_ptr<const AudioClip>> Synth::RenderDirectory(const std::filesystem::path& folder,
                                                                     const AudioLogSink& warn) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // A folder that cannot be opened gives an end iterator here, so the loop is skipped and the
  // result is empty.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  if (error) AudioWarning(warn, "Sound folder '" + folder.string() + "' cannot be read: " + error.message());
  // Directory iteration has no specified order; sorting makes the clip order repeatable.
  std::sort(files.begin(), files.end());
  std::vector<std::shared_ptr<const AudioClip>> clips;
  for (const auto& file : files) {
    if (auto clip = RenderFile(file, warn)) clips.push_back(std::move(clip));
  }
  return clips;
}

}  // namespace engine
