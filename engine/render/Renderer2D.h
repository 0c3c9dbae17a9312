#pragma once
// Base of everything the world pass draws: sprites, lines, particles. Enabled renderers are drawn
// back to front by (sorting layer, sorting order, creation order).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderContext.h"

namespace engine {

class Renderer2D : public Component {
 public:
  Renderer2D();
  ~Renderer2D() override;

  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  // Position of the sorting layer from the back; a name missing from the table warns once and
  // sorts as "Default".
  int sortingLayerIndex() const;

  virtual void Draw(RenderContext& context, const CameraView& view) = 0;

  Status Validate() const override;
  void OnEnable() final;
  void OnDisable() final;

  // The enabled renderers in drawing order (sorts them).
  static const std::vector<Renderer2D*>& DrawOrder();

 private:
  long long serial_;
  mutable std::string resolvedName_;
  mutable int resolvedIndex_ = -1;
};

}  // namespace engine
