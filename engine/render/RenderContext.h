#pragma once
// The drawing interface the world renderers and the interface toolkit share. Coordinates are output
// pixels with the origin at the top left.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace engine {

class RenderContext;

// Names a renderer without keeping it: it names it only while that renderer lives, so a renderer
// made later at the same address is never taken for it (destroying a renderer frees its textures
// itself; what it made must not be freed again through it).
class RendererMark {
 public:
  RendererMark() = default;
  explicit RendererMark(RenderContext& context);
  // The renderer named, or null once it is gone.
  RenderContext* get() const { return life_.expired() ? nullptr : context_; }
  // Both name the same living renderer, or neither names one.
  bool operator==(const RendererMark& other) const { return get() == other.get(); }

 private:
  RenderContext* context_ = nullptr;
  std::weak_ptr<const void> life_;
};

struct RectF {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

// A GPU texture made on a renderer: freed with it, or earlier by its owner while the renderer lives.
class Texture {
 public:
  Texture(SDL_Texture* texture, int width, int height, RendererMark madeOn)
      : texture_(texture), width_(width), height_(height), madeOn_(std::move(madeOn)) {}
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  SDL_Texture* sdl() const { return texture_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // False once the renderer it was made on is gone (and the texture with it).
  bool usable() const { return madeOn_.get() != nullptr; }

 private:
  SDL_Texture* texture_;
  int width_, height_;
  RendererMark madeOn_;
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
  // The texture to draw at about this many output pixels; null once its renderer is gone.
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
  // The renderer of the running engine's render module, or null when it has none.
  static RenderContext* Current();
  // Alive exactly as long as the SDL renderer this context draws with: a context drawing through
  // another one's renderer answers with that one's.
  virtual std::weak_ptr<const void> life() const { return life_; }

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

 protected:
  // Called just before the SDL renderer is destroyed: from then on no mark names this context.
  void EndLife() { life_.reset(); }

 private:
  std::shared_ptr<const void> life_ = std::make_shared<const char>(0);
};

inline RendererMark::RendererMark(RenderContext& context) : context_(&context), life_(context.life()) {}

}  // namespace engine
