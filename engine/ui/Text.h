#pragma once
// A label: UTF-8 text in the bundled font, wrapped within its rectangle and aligned in it. With
// richText on, <b> and <color=#RRGGBB(AA)> markup styles parts of it (see RichText.h); a colour from
// markup keeps the label's alpha, so fading the label fades all of it. Glyph runs are rendered once
// and kept until the text, its size or its wrapping width changes.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderContext.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };

class Text : public Graphic {
 public:
  Text() { color = Color::FromBytes(50, 50, 50); }

  std::string text;
  float fontSize = 36;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool bold = false;
  bool richText = true;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  float lineSpacing = 1;

  // The runs of the text as styled (markup resolved when richText is on).
  std::vector<TextRun> Runs() const;
  // The text laid out for a node, in pixels of the screen before the objects' scales.
  TextBlock LayOut(const UiNode& node) const;
  // Where each run of a laid-out block goes on screen (same order as block.runs).
  std::vector<RectF> Place(const TextBlock& block, const UiNode& node) const;

  void Draw(RenderContext& context, const UiNode& node) override;
  Status Validate() const override;
  ~Text() override;

 private:
  // What the cached runs were made from (besides the text itself).
  struct CacheKey {
    bool bold = false, richText = true;
    int pixelSize = 0;
    float wrapWidth = 0, lineSpacing = 1;
    RendererMark context;
    bool operator==(const CacheKey&) const = default;
  };
  CacheKey KeyFor(RenderContext* context, const UiNode& node) const;
  void Rebuild(RenderContext& context, const UiNode& node);

  std::string cachedText_;
  CacheKey cachedKey_;
  TextBlock cachedBlock_;
  std::vector<std::unique_ptr<Texture>> cachedTextures_;  // one per run of cachedBlock_
  bool cached_ = false;
};

}  // namespace engine
