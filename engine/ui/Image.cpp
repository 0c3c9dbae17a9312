/*
 * Paints a sprite, or a plain rectangle when none resolves, into a node's screen rectangle. Draw
 * picks the picture through Resolve, fits it with PictureRect and, for a filled image, shows only
 * the FilledPart by clipping. The sprite last loaded is kept with the path and renderer it came
 * from.
 */
#include "engine/ui/Image.h"

#include "engine/core/GameObject.h"

#include "engine/render/RenderContext.h"
#include "engine/ui/UiTree.h"

namespace engine {

RectF Image::PictureRect(const RectF& rect, float pictureWidth, float pictureHeight) const {
  if (!preserveAspect || pictureWidth <= 0 || pictureHeight <= 0 || rect.w <= 0 || rect.h <= 0) return rect;
  // The smaller ratio lets both sides fit: a 200x100 picture in a 100x100 rectangle gets 0.5, so
  // it becomes 100x50 with 25 free above and below.
  float scale = std::min(rect.w / pictureWidth, rect.h / pictureHeight);
  float w = pictureWidth * scale, h = pictureHeight * scale;
  return {rect.x + (rect.w - w) * 0.5f, rect.y + (rect.h - h) * 0.5f, w, h};
}

RectF Image::FilledPart(const RectF& picture) const {
  if (imageType != ImageType::Filled) return picture;
  float w = picture.w * mathf::Clamp01(fillAmount);
  float x = fillOrigin == FillOrigin::Left ? picture.x : picture.x + picture.w - w;
  return {x, picture.y, w, picture.h};
}

Sprite* Image::Resolve(RenderContext& context) {
  if (spriteObject) return spriteObject.get();
  if (sprite.empty()) return nullptr;
  // A load that gave null leaves loaded_ empty, so it is tried again at the next draw.
  if (!loaded_ || loadedPath_ != sprite || loadedFrom_.get() != &context) {
    loaded_ = context.LoadSprite(sprite);
    loadedPath_ = sprite;
    loadedFrom_ = RendererMark(context);
  }
  return loaded_.get();
}

void Image::Draw(RenderContext& context, const UiNode& node) {
  Color c = drawColor();
  if (c.a <= 0) return;
  RectF rect = node.screenRect();
  Sprite* picture = Resolve(context);
  if (!picture) {
    RectF part = FilledPart(rect);
    if (part.w > 0 && part.h > 0) context.FillRect(part, c);
    return;
  }
  RectF where = PictureRect(rect, static_cast<float>(picture->width()), static_cast<float>(picture->height()));
  if (imageType != ImageType::Filled) {
    // Screen angles turn clockwise, the transform's counter-clockwise.
    context.DrawSprite(*picture, where, c, -gameObject().transform.localRotation);
    return;
  }
  RectF part = FilledPart(where);
  if (part.w <= 0) return;
  // Clipping keeps the picture at full size; drawing it into the narrower part would squeeze it.
  context.PushClip(part);
  context.DrawSprite(*picture, where, c);
  context.PopClip();
}

Status Image::Validate() const {
  if (fillAmount < 0 || fillAmount > 1) return Status::Error("fillAmount must be within 0..1");
  return Status::Ok();
}

}  // namespace engine
