/*
 * Draws small scenes through a real engine, saves them with app::ScreenshotWriter, loads the PNG
 * back and compares single pixels with worked-out positions. RenderContext::Current and the writer
 * are global and exist only while an engine with a renderer does, so tests fetch them after making
 * a TestEngine. The video driver is read from the environment when SDL starts, which is why a
 * VideoDriver has to be declared before the engine. The tests near the end cover how outputs
 * narrower than 4:3 are fitted with bars.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "RenderTestSupport.h"
#include "engine/app/Runner.h"
#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SdlRenderContext.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;
using namespace engine::testing;

namespace {

// Picks the video driver for one test: "dummy" and a driver that does not exist leave the software
// renderer drawing into a surface; "offscreen" gives OpenGL drawing into a target texture.
class VideoDriver {
 public:
  explicit VideoDriver(const char* name) {
    // Copies the text, because the pointer from getenv may no longer be valid after setenv.
    if (const char* old = std::getenv("SDL_VIDEODRIVER")) old_ = old;
    setenv("SDL_VIDEODRIVER", name, 1);
  }
  ~VideoDriver() {
    // An empty old_ means there was nothing to restore, so a variable that was set but empty ends
    // up unset.
    if (old_.empty()) unsetenv("SDL_VIDEODRIVER");
    else setenv("SDL_VIDEODRIVER", old_.c_str(), 1);
  }

 private:
  std::string old_;
};

// Allows each colour channel to be off by 12, which leaves room for rounding and smoothing but not
// for mixing up the plain colours used here. Alpha is not compared.
void ExpectPixel(SDL_Surface* shot, int x, int y, Rgba want, const char* what) {
  constexpr int kTolerance = 12;
  Rgba got = PixelAt(shot, x, y);
  EXPECT_TRUE(std::abs(got.r - want.r) <= kTolerance && std::abs(got.g - want.g) <= kTolerance &&
              std::abs(got.b - want.b) <= kTolerance)
      << what << " at (" << x << ", " << y << "): got " << got.r << "," << got.g << "," << got.b << " want "
      << want.r << "," << want.g << "," << want.b;
}

// The parameter is the name of the SDL video driver.
class Screenshot : public ::testing::TestWithParam<const char*> {};

TEST_P(Screenshot, DrawsWorldInSortingOrderThenOverlays) {
  VideoDriver driver(GetParam());
  TempContent content;
  content.Write("sprites/red.svg", SolidSvg("#ff0000"));
  content.Write("sprites/halves.svg",
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">"
                "<rect width=\"100\" height=\"100\" fill=\"#ff0000\"/>"
                "<rect x=\"100\" width=\"100\" height=\"100\" fill=\"#0000ff\"/></svg>");
  TestEngine t(320, 180, true, content.dir);
  ASSERT_NE(t.module->context(), nullptr);
  const std::string renderer = t.module->context()->rendererName();
  if (std::string(GetParam()) == "offscreen") {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "Mesa's OpenGL keeps allocations the leak checker reports";
#endif
    // Whether OpenGL can draw off screen depends on the machine, so its absence skips the test.
    // The other two drivers must end up in software, and anything else is a failure.
    if (renderer.find("off-screen target") == std::string::npos)
      GTEST_SKIP() << "no OpenGL off-screen driver here (" << renderer << ")";
  } else {
    EXPECT_NE(renderer.find("software (surface)"), std::string::npos) << renderer;
  }

  // 320 x 180 pixels with a half-height of 5: 18 pixels per unit, the origin at (160, 90).
  auto* cam = t.Add<Camera>("Main Camera");
  cam->gameObject().tag = "MainCamera";
  cam->backgroundColor = Color::FromBytes(51, 102, 204);

  auto* stripe = t.Add<LineRenderer>("Stripe");  // made first, but drawn above the sprite by layer
  stripe->sortingLayerName = "Lines";
  stripe->SetPositions({{0, -1, 0}, {0, 4, 0}});
  stripe->SetWidth(0.5f);
  stripe->startColor = stripe->endColor = Color::FromBytes(255, 255, 0);

  auto* square = t.Add<SpriteRenderer>("Square");
  square->SetSprite("sprites/red.svg");
  square->size = {4, 4};

  // With y -3 and 18 pixels per unit its middle is at row 90 + 54 = 144, and its right end at
  // column 160 + 108 = 268. Half its width is 9 pixels, which is also the radius of the caps.
  auto* ground = t.Add<LineRenderer>("Ground");
  ground->SetPositions({{-6, -3, 0}, {6, -3, 0}});
  ground->SetWidth(1);
  ground->numCapVertices = 4;
  ground->startColor = ground->endColor = Color::FromBytes(0, 255, 0);

  // Its centre is at column 160 + 99 = 259. Turned by 90 degrees, the 4 by 2 sprite is 2 wide and
  // 4 tall and covers columns 241 to 277 and rows 54 to 126.
  auto* turned = t.Add<SpriteRenderer>("Turned", {5.5f, 0});
  turned->SetSprite("sprites/halves.svg");
  turned->size = {4, 2};
  turned->transform().localRotation = 90;  // counter-clockwise: the red left half ends at the bottom

  RenderContext* ctx = RenderContext::Current();
  // Added first but with the higher order, so it must be drawn last and cover the corner of the
  // black square added after it.
  ctx->AddOverlay(2, [](RenderContext& r) { r.FillRect({0, 0, 20, 20}, Color::White()); });
  ctx->AddOverlay(1, [](RenderContext& r) { r.FillRect({0, 0, 40, 40}, Color::Black()); });
  int clipped = ctx->AddOverlay(3, [](RenderContext& r) {
    r.PushClip({300, 0, 20, 20});
    r.FillRect({0, 0, 320, 180}, Color::FromBytes(255, 255, 0));
    // A nested clip narrows the outer one instead of replacing it: of this rectangle only columns
    // 310 to 320 and rows 0 to 20 remain.
    r.PushClip({310, 0, 100, 100});
    r.FillRect({0, 0, 320, 180}, Color::FromBytes(255, 0, 255));
    r.PopClip();
    r.PopClip();
  });

  t.engine->RunFrame(1.0 / 60);
  std::string path = content.dir + "/shot.png";
  // The writer is a callable that can be empty, so it is checked before it is called.
  ASSERT_TRUE(app::ScreenshotWriter());
  Status s = app::ScreenshotWriter()(path);
  ASSERT_TRUE(s) << s.message();

  SDL_Surface* shot = IMG_Load(path.c_str());
  ASSERT_NE(shot, nullptr) << IMG_GetError();
  EXPECT_EQ(shot->w, 320);
  EXPECT_EQ(shot->h, 180);
  const Rgba background{51, 102, 204, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255},
      yellow{255, 255, 0, 255}, white{255, 255, 255, 255}, black{0, 0, 0, 255}, magenta{255, 0, 255, 255};
  ExpectPixel(shot, 160, 170, background, "background");
  ExpectPixel(shot, 180, 110, red, "sprite");
  // Row 72 is y 1, where stripe and square overlap. Red here would mean that the sorting layer was
  // ignored.
  ExpectPixel(shot, 160, 72, yellow, "line over the sprite");
  ExpectPixel(shot, 160, 144, green, "ground line");
  ExpectPixel(shot, 160 + 108 + 6, 144, green, "ground line's round cap");
  // Tells a round cap from a square one: 6 across and 7 up is about 9.2 pixels from the line's
  // end, just past the radius of 9, though a square cap would cover it.
  ExpectPixel(shot, 160 + 108 + 6, 144 - 7, background, "outside the cap's corner");
  ExpectPixel(shot, 259, 70, blue, "turned sprite, top");
  ExpectPixel(shot, 259, 110, red, "turned sprite, bottom");
  // Column 230 is about x 3.9, between the square's edge at 2 and the turned sprite's at 4.5. An
  // unturned sprite would reach from 3.5 and cover it.
  ExpectPixel(shot, 230, 90, background, "beside the turned sprite");
  ExpectPixel(shot, 10, 10, white, "later overlay");
  ExpectPixel(shot, 30, 30, black, "earlier overlay");
  ExpectPixel(shot, 305, 5, yellow, "clipped fill");
  ExpectPixel(shot, 315, 5, magenta, "nested clip");
  ExpectPixel(shot, 290, 5, background, "outside the clip");
  ExpectPixel(shot, 305, 30, background, "below the clip");
  SDL_FreeSurface(shot);

  // A removed overlay no longer draws.
  ctx->RemoveOverlay(clipped);
  // No frame is run in between, so the writer has to draw the scene again itself and not save the
  // last picture.
  ASSERT_TRUE(app::ScreenshotWriter()(path));
  shot = IMG_Load(path.c_str());
  ExpectPixel(shot, 305, 5, background, "removed overlay");
  SDL_FreeSurface(shot);
}

INSTANTIATE_TEST_SUITE_P(Backends, Screenshot, ::testing::Values("dummy", "no-such-driver", "offscreen"),
                         [](const auto& info) {
                           std::string name = info.param;
                           // Test names in GoogleTest may not contain dashes, so "no-such-driver"
                           // becomes "nosuchdriver".
                           std::erase(name, '-');
                           return name;
                         });

TEST(Screenshot, WithoutACameraOnlyOverlaysDraw) {
  TestEngine t(64, 48, true);  // 4:3: a square output would draw between bars
  auto* line = t.Add<LineRenderer>("Line");
  // Long and wide enough to fill the picture, so a black pixel in the middle proves that no world
  // was drawn at all.
  line->SetPositions({{-100, 0, 0}, {100, 0, 0}});
  line->SetWidth(100);
  RenderContext::Current()->AddOverlay(0, [](RenderContext& r) { r.FillRect({0, 0, 8, 8}, Color::White()); });
  TempContent out;
  std::string path = out.dir + "/shot.png";
  ASSERT_TRUE(app::ScreenshotWriter()(path));
  SDL_Surface* shot = IMG_Load(path.c_str());
  ASSERT_NE(shot, nullptr);
  ExpectPixel(shot, 4, 4, {255, 255, 255, 255}, "overlay");
  ExpectPixel(shot, 32, 32, {0, 0, 0, 255}, "no world");
  SDL_FreeSurface(shot);
}

TEST(Screenshot, WriterGoesAwayWithTheRenderer) {
  {
    // The engine ends with this block, and the checks after it need it gone.
    TestEngine t(64, 64, true);
    EXPECT_TRUE(app::ScreenshotWriter());
  }
  EXPECT_EQ(RenderContext::Current(), nullptr);
  TestEngine next(64, 64, false);
  EXPECT_FALSE(app::ScreenshotWriter()) << "an engine without a renderer has nothing to write with";
}

// An output narrower than 4:3 keeps its full width and gets a height of three quarters of that,
// centred: 720 x 1280 gives 720 * 3 / 4 = 540 rows starting at (1280 - 540) / 2 = 370. Exactly 4:3
// or wider gets no bars, and an empty output still yields a view of 1 x 1.
TEST(LandscapeView, LandscapeShapesUseTheWholeOutputAndNarrowerOnesGetBars) {
  struct Case {
    int width, height;
    SDL_Rect view;
  } cases[] = {
      {1024, 768, {0, 0, 1024, 768}},   {1280, 800, {0, 0, 1280, 800}},   {1280, 720, {0, 0, 1280, 720}},
      {2560, 1080, {0, 0, 2560, 1080}}, {720, 1280, {0, 370, 720, 540}},  {1000, 1000, {0, 125, 1000, 750}},
      {0, 0, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SDL_Rect v = SdlRenderContext::LandscapeView(c.width, c.height);
    EXPECT_TRUE(v.x == c.view.x && v.y == c.view.y && v.w == c.view.w && v.h == c.view.h)
        << c.width << "x" << c.height << " gave " << v.x << "," << v.y << " " << v.w << "x" << v.h;
  }
}

TEST(Screenshot, APortraitOutputDrawsALandscapeViewBetweenBlackBars) {
  VideoDriver driver("dummy");
  TestEngine t(180, 320, true);
  ASSERT_NE(t.module->context(), nullptr);
  RenderContext* ctx = RenderContext::Current();
  // The context reports the size of the view, not of the output, so overlays and cameras need not
  // know about the bars: 180 * 3 / 4 = 135.
  EXPECT_EQ(ctx->width(), 180);
  EXPECT_EQ(ctx->height(), 135) << "the interface and the camera see a 4:3 view";
  auto* cam = t.Add<Camera>("Main Camera");
  cam->backgroundColor = Color::FromBytes(51, 102, 204);
  EXPECT_NEAR(cam->aspect(), 4.0f / 3, 1e-2f);
  ctx->AddOverlay(1, [](RenderContext& r) { r.FillRect({0, 0, 20, 20}, Color::White()); });
  t.engine->RunFrame(1.0 / 60);
  TempContent out;
  std::string path = out.dir + "/shot.png";
  ASSERT_TRUE(app::ScreenshotWriter()(path));
  SDL_Surface* shot = IMG_Load(path.c_str());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->w, 180);
  EXPECT_EQ(shot->h, 320) << "the picture is the whole output, bars included";
  // Integer division gives 92, so the view covers rows 92 to 226 and the bottom bar begins at row
  // 227.
  const int top = (320 - 135) / 2;
  ExpectPixel(shot, 90, top / 2, {0, 0, 0, 255}, "top bar");
  ExpectPixel(shot, 90, 320 - top / 2, {0, 0, 0, 255}, "bottom bar");
  ExpectPixel(shot, 90, 160, {51, 102, 204, 255}, "the view's background");
  // The overlay was filled from (0, 0), yet shows up 92 rows down, because its coordinates count
  // from the view's corner.
  ExpectPixel(shot, 5, top + 5, {255, 255, 255, 255}, "the interface's origin is the view's corner");
  SDL_FreeSurface(shot);
}

}  // namespace
