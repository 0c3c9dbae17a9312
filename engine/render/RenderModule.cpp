/*
 * Draws the world through the main camera, then the overlays, on an SDL context the module owns.
 * Render draws a frame and presents it; WriteScreenshot draws one of its own and reads it back
 * unpresented, which is how a headless run that skips Render still gets a picture. Without a
 * context both return early.
 */
#include "engine/render/RenderModule.h"

#include "engine/app/Display.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/core/Settings.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer2D.h"
#include "engine/render/SdlRenderContext.h"

namespace engine {

RenderModule::RenderModule(RenderModuleOptions options) : options_(options) {
  // The lambda captures nothing and looks the camera up when called, so it does not depend on this
  // module staying alive.
  report::Add("camera", [] {
    Camera* c = Camera::main();
    if (!c) return std::string("null");
    Vector3 p = c->transform().position();
    return "{\"x\": " + report::Number(p.x) + ", \"y\": " + report::Number(p.y) +
           ", \"size\": " + report::Number(c->orthographicSize) + "}";
  });
  const app::Display& display = app::CurrentDisplay();
  headless_ = display.headless || !display.window;
  Engine* engine = Engine::TryGet();
  // A second module on the same engine ends up with a null context_, so its destructor leaves the
  // first module's screenshot link in place.
  if (RenderModule* installed = engine ? engine->GetModule<RenderModule>() : nullptr; installed && installed->context()) {
    log::Error("no renderer, nothing will be drawn: the engine has one installed already");
    return;
  }
  bool vsync = engine ? engine->settings().GetBool("vsync", true) : true;
  auto created = SdlRenderContext::Create(display, vsync);
  if (!created) {
    log::Error("no renderer, nothing will be drawn: " + created.error());
    return;
  }
  context_ = std::move(created.value());
  log::Info("renderer: " + context_->rendererName());
  // The callback holds this, so the destructor has to clear the link.
  if (engine) engine->driverLinks().writeScreenshot = [this](const std::string& path) { return WriteScreenshot(path); };
}

RenderContext* RenderContext::Current() {
  Engine* engine = Engine::TryGet();
  RenderModule* module = engine ? engine->GetModule<RenderModule>() : nullptr;
  return module ? module->context() : nullptr;
}

RenderModule::~RenderModule() {
  if (Engine* engine = Engine::TryGet(); engine && context_) engine->driverLinks().writeScreenshot = nullptr;
}

void RenderModule::DrawFrame() {
  if (!context_) return;
  Camera* camera = Camera::main();
  context_->BeginFrame(camera ? camera->backgroundColor : Color::Black());
  // With no main camera the frame is black, but the overlays still draw.
  if (camera) {
    CameraView view = camera->View();
    for (Renderer2D* r : Renderer2D::DrawOrder()) r->Draw(*context_, view);
  }
  context_->DrawOverlays();
}

void RenderModule::Render() {
  if (!context_ || (headless_ && !options_.drawHeadlessFrames)) return;
  DrawFrame();
  context_->Present();
}

Status RenderModule::WriteScreenshot(const std::string& path) {
  if (!context_) return Status::Error("no renderer");
  DrawFrame();
  return context_->WritePng(path);
}

}  // namespace engine
