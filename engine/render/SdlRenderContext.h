#pragma once
// RenderContext over an SDL_Renderer: on the game's window, or off-screen when headless.
#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Display.h"
#include "engine/core/Result.h"
#include "engine/render/RenderContext.h"

namespace engine {

class SdlRenderContext final : public RenderContext {
 public:
  // A renderer for the display (windowed: accelerated on its window; headless: an off-screen
  // target of its size), or the reason none could be made.
  static Result<std::unique_ptr<SdlRenderContext>> Create(const app::Display& display, bool vsync);
  ~SdlRenderContext() override;
  SdlRenderContext(const SdlRenderContext&) = delete;
  SdlRenderContext& operator=(const SdlRenderContext&) = delete;

  SDL_Renderer* sdl() const override { return renderer_; }
  // The landscape view the game draws in (see LandscapeView), in window units or pixels.
  int width() const override { return width_; }
  int height() const override { return height_; }
  std::string rendererName() const;

  void FillRect(const RectF& rect, Color color) override;
  void DrawTexture(const Texture& texture, const RectF& dst, Color tint, float angleDegrees = 0,
                   const RectF* src = nullptr, bool flipX = false, bool flipY = false) override;
  void DrawSprite(Sprite& sprite, const RectF& dst, Color tint, float angleDegrees = 0) override;
  void DrawTriangles(const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                     const Texture* texture = nullptr) override;
  void PushClip(const RectF& rect) override;
  void PopClip() override;

  std::shared_ptr<Sprite> LoadSprite(const std::string& contentPath) override;
  std::shared_ptr<Sprite> SpriteFromSurface(const std::string& name, SDL_Surface* surface) override;

  int AddOverlay(int order, Overlay overlay) override;
  void RemoveOverlay(int id) override;

  // The part of an output of this size the game draws in: all of it from 4:3 on (wider shapes show
  // more world), else the largest centred 4:3 rectangle, so a portrait window keeps a landscape view
  // between black bars (every screen is laid out for 4:3 and wider).
  static SDL_Rect LandscapeView(int outputWidth, int outputHeight);

  // One frame: BeginFrame (follows the window's size, clears), world drawing, DrawOverlays, Present.
  void BeginFrame(Color background);
  void DrawOverlays();
  void Present();
  // A PNG of what was drawn since BeginFrame (call before Present).
  Status WritePng(const std::string& path);

 private:
  SdlRenderContext() = default;
  Status Open(const app::Display& display, bool vsync);
  Status OpenWindowed(SDL_Window* window, bool vsync);
  Status OpenOffscreen(int width, int height);
  Status OpenHiddenWindow(int width, int height);
  void ApplyClip();
  void FitView();  // the logical size follows the output's shape

  struct OverlayEntry {
    int id;
    int order;
    Overlay draw;
  };

  SDL_Window* window_ = nullptr;        // the game's window, drawn to directly
  SDL_Window* hiddenWindow_ = nullptr;  // owned: carries the renderer of an off-screen target
  SDL_Surface* surface_ = nullptr;      // owned: the target of the software fallback
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* target_ = nullptr;
  bool startedVideo_ = false;
  int outputWidth_ = 0, outputHeight_ = 0;  // the off-screen target's pixels
  int width_ = 0, height_ = 0;              // the view's size: SDL's logical size
  bool logicalSizeSet_ = false;
  std::vector<SDL_Rect> clips_;
  std::vector<OverlayEntry> overlays_;
  int nextOverlayId_ = 1;
  std::map<std::string, std::shared_ptr<Sprite>> sprites_;
  std::vector<SDL_Vertex> scratch_;
};

}  // namespace engine
