#pragma once
// The picture kinds behind Sprite: SVGs rasterised at the size they are drawn, bitmaps loaded once,
// and the checker placeholder that stands in for a picture that failed to load.
#include <memory>
#include <optional>
#include <utility>
#include <string>

#include "engine/render/RenderContext.h"

namespace engine::sprites {

// Loads a content file (".svg" rasterised on demand, anything else decoded once). A missing or
// unreadable file logs a warning naming it and gives a placeholder.
std::shared_ptr<Sprite> LoadFile(RenderContext& renderer, const std::string& contentPath);
// Takes ownership of the surface; a null surface gives a placeholder.
std::shared_ptr<Sprite> FromSurface(RenderContext& renderer, const std::string& name, SDL_Surface* surface);
std::shared_ptr<Sprite> Placeholder(RenderContext& renderer, const std::string& name);

// The natural size of an SVG from its <svg> element's width and height in pixels, read without
// rasterising; nullopt when they are missing or in other units.
std::optional<std::pair<int, int>> SvgNaturalSize(const std::string& svg);

// A texture of a decoded picture, blended and smoothly scaled; null (logged) on failure.
std::unique_ptr<Texture> TextureFromSurface(RenderContext& renderer, SDL_Surface* surface);

// An SVG rasterised rasterWidth pixels wide (at most the largest raster), its height in
// proportion; null when it cannot be read. The caller frees the surface.
SDL_Surface* RasteriseSvg(const std::string& svg, int rasterWidth);

// The smallest raster width that draws an SVG of that natural size over pixelWidth x pixelHeight
// without enlarging it along either axis.
int SvgWantedWidth(int naturalWidth, int naturalHeight, int pixelWidth, int pixelHeight);

// The raster width of an SVG drawn pixelWidth wide: sizes step
// by about a fifth, so a slowly changing zoom re-rasterises rarely.
int SvgRasterWidth(int pixelWidth);

}  // namespace engine::sprites
