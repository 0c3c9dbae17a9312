/*
 * Tracks the enabled cameras and converts points between world, screen and viewport space. Each
 * conversion builds a fresh CameraView from the transform, the size and the current pixel
 * dimensions, so nothing cached can go stale. Awake must assign the serial before OnEnable, which
 * uses it to keep the list in creation order for main().
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/app/Display.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"

namespace engine {
namespace {
// Keeps View() from dividing by zero when orthographicSize is zero or negative.
constexpr float kSmallestSize = 1e-4f;

// Enabled cameras in creation order, so "the first camera" does not depend on enable order.
std::vector<Camera*>& LiveCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}
long long gNextSerial = 0;
}  // namespace

// A tagged camera wins wherever it stands in the list; otherwise the earliest enabled one is used.
// Returns nullptr when none is enabled.
Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : LiveCameras()) {
    if (c->gameObject().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

int Camera::pixelWidth() {
  // While a render context is current its size counts, so conversions made during drawing match
  // that target rather than the display.
  if (RenderContext* r = RenderContext::Current()) return r->width();
  return app::CurrentDisplay().width;
}

int Camera::pixelHeight() {
  if (RenderContext* r = RenderContext::Current()) return r->height();
  return app::CurrentDisplay().height;
}

float Camera::aspect() const {
  int h = pixelHeight();
  return h > 0 ? float(pixelWidth()) / float(h) : 1.0f;
}

// With size 5 on 1920 x 1080, halfWidth is 5 * 1920 / 1080, about 8.89, and pixelsPerUnit is 1080
// / 10 = 108.
CameraView Camera::View() const {
  CameraView v;
  v.center = transform().position();
  v.screenWidth = float(std::max(1, pixelWidth()));
  v.screenHeight = float(std::max(1, pixelHeight()));
  v.halfHeight = std::max(orthographicSize, kSmallestSize);
  v.halfWidth = v.halfHeight * v.screenWidth / v.screenHeight;
  v.pixelsPerUnit = v.screenHeight / (2 * v.halfHeight);
  return v;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector2 s = View().WorldToScreen(world);
  return {s.x, s.y, world.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  Vector2 w = View().ScreenToWorld(screen);
  return {w.x, w.y, screen.z};
}

// Screen y grows downwards and viewport y upwards, hence the flip: pixel (960, 270) on 1920 x 1080
// becomes (0.5, 0.75).
Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
  CameraView v = View();
  return {screen.x / v.screenWidth, 1 - screen.y / v.screenHeight, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
  CameraView v = View();
  return {viewport.x * v.screenWidth, (1 - viewport.y) * v.screenHeight, viewport.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  return ScreenToViewportPoint(WorldToScreenPoint(world));
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  return ScreenToWorldPoint(ViewportToScreenPoint(viewport));
}

Status Camera::Validate() const {
  // The negated test also rejects NaN.
  if (!(orthographicSize > 0)) return Status::Error("orthographicSize must be above 0");
  return Status::Ok();
}

void Camera::Awake() {
  serial_ = gNextSerial++;
  // Scripted input written in world units goes through whichever camera is main at that frame.
  if (Engine* e = Engine::TryGet())
    e->input().worldToScreen = [](Vector2 world) {
      // Looked up on each call and nothing is captured, so the handler stays valid after this
      // camera is destroyed. Without a camera the point passes through unchanged.
      Camera* c = Camera::main();
      return c ? c->View().WorldToScreen(world) : world;
    };
}

void Camera::OnEnable() {
  auto& cams = LiveCameras();
  // Relies on the list being sorted by serial: enabling camera 1 when 0 and 2 are listed puts it
  // between them.
  auto at = std::upper_bound(cams.begin(), cams.end(), serial_,
                             [](long long s, const Camera* c) { return s < c->serial_; });
  cams.insert(at, this);
}

void Camera::OnDisable() { std::erase(LiveCameras(), this); }

// Prevents a dangling pointer in the list if OnDisable has not run; erasing an absent camera does
// nothing.
Camera::~Camera() { std::erase(LiveCameras(), this); }

ENGINE_REGISTER_COMPONENT(Camera, [](FieldTable<Camera>& t) {
  t.Field("orthographicSize", &Camera::orthographicSize).Field("backgroundColor", &Camera::backgroundColor);
});

}  // namespace engine
