#pragma once
// The rendering module: install it once the runner has opened the window (or chosen headless):
//   engine.AddModule(std::make_unique<RenderModule>());
// Each frame it draws the world through the main camera, then the overlays, then presents.
// Headless, frames are drawn only when a screenshot asks for one unless drawHeadlessFrames is set,
// so simulated runs do not pay for pictures nobody sees.
#include <memory>
#include <string>

#include "engine/core/EngineModule.h"
#include "engine/core/Result.h"

namespace engine {

class SdlRenderContext;

struct RenderModuleOptions {
  bool drawHeadlessFrames = false;
};

class RenderModule : public EngineModule {
 public:
  explicit RenderModule(RenderModuleOptions options = {});
  ~RenderModule() override;

  // Null when no renderer could be made (the failure is logged): then nothing draws.
  SdlRenderContext* context() const { return context_.get(); }

  void Render() override;
  // Draws the world and the overlays (no present).
  void DrawFrame();
  // Draws the current frame and writes it as a PNG.
  Status WriteScreenshot(const std::string& path);

 private:
  RenderModuleOptions options_;
  std::unique_ptr<SdlRenderContext> context_;
  bool headless_ = true;
};

}  // namespace engine
