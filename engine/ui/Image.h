#pragma once
// A picture (or, with no sprite, a plain rectangle) filling its rectangle, tinted by its colour.
// A filled image shows only fillAmount of its width, from the left or the right: progress bars.
// A simple image with a picture turns about its centre by its own transform's rotation.
#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class Sprite;

enum class ImageType { Simple, Filled };
enum class FillOrigin { Left, Right };

class Image : public Graphic {
 public:
  std::string sprite;  // content path of the picture; empty: a rectangle of the colour
  bool preserveAspect = false;
  ImageType imageType = ImageType::Simple;
  float fillAmount = 1;  // 0..1, for Filled
  FillOrigin fillOrigin = FillOrigin::Left;

  // A picture made in code (a downloaded photo); shown instead of `sprite` while set.
  std::shared_ptr<Sprite> spriteObject;

  // Where the picture goes inside a screen rectangle (letterboxed when preserving the aspect).
  RectF PictureRect(const RectF& rect, float pictureWidth, float pictureHeight) const;
  // The part of the picture rectangle that shows, after filling.
  RectF FilledPart(const RectF& picture) const;

  void Draw(RenderContext& context, const UiNode& node) override;
  Status Validate() const override;

 private:
  Sprite* Resolve(RenderContext& context);
  std::shared_ptr<Sprite> loaded_;
  std::string loadedPath_;
  RendererMark loadedFrom_;
};

}  // namespace engine
