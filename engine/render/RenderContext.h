#pragma once
// The drawing interface the world renderers and the interface toolkit share. Coordinates are output
// pixels with the origin at the top left.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace engine {

namespace detail {
// Counts renderers created so far: a texture made under one renderer is freed only while that
// renderer lives (destroying a renderer frees its textures itself).
unsigned RendererGeneration();
}  // namespace detail

struct RectF {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

// A GPU texture owned by the renderer.
class Texture {
 public:
  Texture(SDL_Texture* texture, int width, int height) : texture_(texture), width_(width), height_(height) {}
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  SDL_Texture* sdl() const { return texture_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  SDL_Texture* texture_;
  int width_, height_;
  unsigned generation_ = detail::RendererGeneration();
};

// A picture: an SVG (rasterised at the size it is drawn) or a bitmap. A sprite that failed to load
// draws as a visible placeholder.
class Sprite {
 public:
  virtual ~Sprite() = default;
  virtual const std::string& name() const = 0;
  // Natural size in pixels (an SVG's view box, a bitmap's pixels).
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual bool placeholder() const = 0;
  // The texture to draw at about this many output pixels.
  virtual const Texture* TextureFor(int pixelWidth, int pixelHeight) = 0;
  // Textures held now (an SVG holds none until first drawn, then one per drawn size in use).
  virtual int texturesHeld() const { return 1; }
  // Pixels per world unit when a sprite renderer draws it at its natural size.
  float pixelsPerUnit = 100;
};

struct Vertex {
  Vector2 position;  // output pixels
  Color color;
  Vector2 uv;
};

class RenderContext {
 public:
  virtual ~RenderContext() = default;
  // The renderer of the running game, or null when none is installed.
  static RenderContext* Current();

  virtual SDL_Renderer* sdl() const = 0;
  virtual int width() const = 0;  // output pixels
  virtual int height() const = 0;

  virtual void FillRect(const RectF& rect, Color color) = 0;
  // Draws a texture into dst, rotated by angleDegrees (counter-clockwise on screen) about dst's
  // centre, tinted (multiplied) by tint.
  virtual void DrawTexture(const Texture& texture, const RectF& dst, Color tint, float angleDegrees = 0,
                           const RectF* src = nullptr, bool flipX = false, bool flipY = false) = 0;
  virtual void DrawSprite(Sprite& sprite, const RectF& dst, Color tint, float angleDegrees = 0) = 0;
  virtual void DrawTriangles(const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                             const Texture* texture = nullptr) = 0;
  // Clips drawing to a rectangle until PopClip (nested clips intersect).
  virtual void PushClip(const RectF& rect) = 0;
  virtual void PopClip() = 0;

  // Sprites by content path (cached); a missing or unreadable file logs a warning naming it and
  // gives a placeholder.
  virtual std::shared_ptr<Sprite> LoadSprite(const std::string& contentPath) = 0;
  // A sprite from a decoded picture (an HTTP download); takes ownership of the surface.
  virtual std::shared_ptr<Sprite> SpriteFromSurface(const std::string& name, SDL_Surface* surface) = 0;

  // Drawn after the world each frame, lowest order first: the interface uses this.
  using Overlay = std::function<void(RenderContext&)>;
  virtual int AddOverlay(int order, Overlay overlay) = 0;
  virtual void RemoveOverlay(int id) = 0;
};

}  // namespace engine
