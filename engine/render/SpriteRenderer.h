#pragma once
// Draws one sprite at its object's transform: centred on the object's position, turned and scaled
// with it, tinted by color.
#include <memory>
#include <string>

#include "engine/render/Renderer2D.h"

namespace engine {

class SpriteRenderer : public Renderer2D {
 public:
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  // Size in world units before the transform's scale; zero: the sprite's natural size divided by
  // its pixels per unit.
  Vector2 size;

  // Content path of an SVG or PNG; empty draws nothing.
  const std::string& spritePath() const { return spritePath_; }
  void SetSprite(const std::string& contentPath);
  void SetSprite(std::shared_ptr<Sprite> sprite);
  // The loaded picture, or null without a renderer or without a path.
  Sprite* sprite();
  // The drawn size in world units before the transform's scale.
  Vector2 drawnSize();

  void Awake() override;
  void Draw(RenderContext& context, const CameraView& view) override;

 private:
  std::string spritePath_;
  std::shared_ptr<Sprite> sprite_;
};

}  // namespace engine
