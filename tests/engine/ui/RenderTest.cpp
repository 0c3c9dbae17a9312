/*
 * Draws a red panel, a half-filled blue bar and a marked-up label on one canvas, has the
 * screenshot hook write a PNG, and counts pixels in the image read back. Boxes are placed in
 * canvas units with y pointing up, while the counted regions are image pixels with y pointing
 * down, so each expected region comes from flipping and scaling a box. A second shot is taken
 * after the canvas is switched off.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "UiTestWorld.h"
#include "engine/app/Runner.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/Text.h"

using namespace engine;
using engine::testkit::UiWorld;

namespace {

struct Rgb {
  int r, g, b;
};

class Shot {
 public:
  // RGBA32 puts the bytes in the order R, G, B, A on any machine, which At relies on. If loading
  // fails, surface_ stays null, so ok() must be checked before reading pixels.
  explicit Shot(const std::string& path) {
    if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
      surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(loaded);
    }
  }
  ~Shot() { SDL_FreeSurface(surface_); }
  bool ok() const { return surface_ != nullptr; }
  // x and y must lie inside the loaded image. Rows are stepped by pitch, which is in bytes and may
  // be more than width * 4.
  Rgb At(int x, int y) const {
    auto* p = static_cast<Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }
  // Pixels of a region close to a colour.
  int Count(int x0, int y0, int x1, int y1, Rgb want) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Rgb c = At(x, y);
        // Each channel may be off by up to 39, so a wanted 255 accepts 216 to 255.
        n += std::abs(c.r - want.r) < 40 && std::abs(c.g - want.g) < 40 && std::abs(c.b - want.b) < 40;
      }
    return n;
  }

 private:
  SDL_Surface* surface_ = nullptr;
};

// 320 x 180 pixels: the canvas scale is 1/6, so 6 canvas units make a pixel.
TEST(InterfaceDrawing, ImagesFillsAndMarkedUpTextReachThePixels) {
  UiWorld world(320, 180);
  world.engine->AddModule(std::make_unique<RenderModule>());
  ASSERT_NE(RenderContext::Current(), nullptr);
  GameObject* cam = world.engine->CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>()->backgroundColor = Color::Black();

  GameObject* canvas = world.MakeCanvas("Screen");
  world.Box(canvas, "Panel", {0, 0}, {600, 540})->GetComponent<Image>()->color = Color::FromBytes(255, 0, 0);
  auto* bar = world.Box(canvas, "Bar", {0, 600}, {600, 240})->GetComponent<Image>();
  bar->color = Color::FromBytes(0, 0, 255);
  bar->imageType = ImageType::Filled;
  bar->fillAmount = 0.5f;
  auto* label = world.engine->CreateObject("Label", canvas)->AddComponent<Text>();
  // Units x 960..1920, y 540..1080 become pixels x 160..320, y 0..90, where the letters are looked
  // for below.
  UiWorld::Place(&label->gameObject(), {960, 540}, {960, 540});
  label->text = "<b>HI</b> <color=#FFFF00>YO</color>";
  label->fontSize = 180;
  label->color = Color::White();
  label->alignment = TextAnchor::MiddleCenter;

  world.Frame();
  std::string path = (std::filesystem::temp_directory_path() / ("pellavia-ui-shot-" + std::to_string(getpid()) + ".png")).string();
  ASSERT_TRUE(app::ScreenshotWriter());
  Status s = app::ScreenshotWriter()(path);
  ASSERT_TRUE(s.ok()) << s.message();
  Shot shot(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(shot.ok());

  EXPECT_EQ(shot.Count(10, 100, 90, 170, {255, 0, 0}), 80 * 70);  // the panel: x 0..100, y 90..180
  EXPECT_EQ(shot.Count(110, 100, 150, 170, {255, 0, 0}), 0);
  // The region holds 46 * 36 = 1656 pixels; asking for more than 1200 leaves some room at the
  // edges.
  EXPECT_GT(shot.Count(2, 42, 48, 78, {0, 0, 255}), 40 * 30);  // half of the bar: x 0..50, y 40..80
  EXPECT_EQ(shot.Count(52, 42, 98, 78, {0, 0, 255}), 0);
  EXPECT_GT(shot.Count(160, 0, 320, 90, {255, 255, 255}), 30);  // "HI" in white
  EXPECT_GT(shot.Count(160, 0, 320, 90, {255, 255, 0}), 30);    // "YO" in yellow
  EXPECT_EQ(shot.Count(160, 100, 320, 180, {255, 255, 255}), 0);

  // Hidden, the screen draws nothing.
  canvas->SetActive(false);
  ASSERT_TRUE(app::ScreenshotWriter()(path).ok());
  Shot hidden(path);
  std::filesystem::remove(path);
  EXPECT_EQ(hidden.Count(0, 0, 320, 180, {255, 0, 0}), 0);
  EXPECT_EQ(hidden.Count(0, 0, 320, 180, {255, 255, 255}), 0);
}

}  // namespace
