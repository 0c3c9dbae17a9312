/*
 * Exercises the path from a content file to pixels on screen: a loaded file becomes a shared
 * Sprite, and the Sprite makes textures for the sizes it is asked to draw. Tests that need files
 * write them into a temporary folder, then start an engine on that folder, whose render module
 * supplies RenderContext::Current(). The folder is declared before the engine, so it outlives it.
 * The SVG size and raster helpers are also tested directly, without an engine. The last tests
 * check which renderer owns a texture once several have existed.
 */
#include <gtest/gtest.h>
#include <SDL_image.h>
#include <iterator>
#include <filesystem>
#include <fstream>

#include "RenderTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SdlRenderContext.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Sprites.h"

using namespace engine;
using engine::testing::SolidSvg;
using engine::testing::TempContent;
using engine::testing::TestEngine;

namespace {

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(Sprites, MissingFileWarnsOnceNamingItAndDrawsAPlaceholder) {
  TempContent content;
  TestEngine t(320, 180, true, content.dir);
  ASSERT_NE(RenderContext::Current(), nullptr);
  // Capturing starts before the first SetSprite, since that is the call expected to warn.
  log::Capture capture;
  auto* a = t.Add<SpriteRenderer>("A");
  auto* b = t.Add<SpriteRenderer>("B");
  a->SetSprite("sprites/nothing-here.svg");
  b->SetSprite("sprites/nothing-here.svg");
  ASSERT_NE(a->sprite(), nullptr);
  EXPECT_TRUE(a->sprite()->placeholder());
  // Both renderers hold the same Sprite, so the second request for a missing path reuses the first
  // placeholder and logs nothing new.
  EXPECT_EQ(a->sprite(), b->sprite());
  EXPECT_NE(a->sprite()->TextureFor(50, 50), nullptr);
  EXPECT_EQ(Occurrences(capture.text, "sprites/nothing-here.svg"), 1u) << capture.text;
  EXPECT_TRUE(capture.Contains("warning:")) << capture.text;
  // A placeholder has a size, so it shows as a one-unit square.
  EXPECT_EQ(a->drawnSize(), Vector2(1, 1));
}

TEST(Sprites, UnreadableFilesAndBadPathsGivePlaceholders) {
  TempContent content;
  content.Write("sprites/broken.svg", "this is not a picture");
  content.Write("sprites/broken.png", "nor is this");
  TestEngine t(320, 180, true, content.dir);
  RenderContext* r = RenderContext::Current();
  // Two files exist but cannot be decoded, one path climbs out of the content folder and one is
  // absolute. All four must give a non-null placeholder. The capture is made anew for each path,
  // so a message about an earlier one cannot satisfy the check.
  for (const char* path : {"sprites/broken.svg", "sprites/broken.png", "../outside.png", "/etc/passwd"}) {
    log::Capture capture;
    auto sprite = r->LoadSprite(path);
    ASSERT_NE(sprite, nullptr) << path;
    EXPECT_TRUE(sprite->placeholder()) << path;
    EXPECT_TRUE(capture.Contains(path)) << capture.text;
  }
  log::Capture capture;
  // A null surface is accepted too. There is no path here, so the name passed in is what the log
  // must mention.
  EXPECT_TRUE(r->SpriteFromSurface("download", nullptr)->placeholder());
  EXPECT_TRUE(capture.Contains("download"));
}

TEST(Sprites, SvgRastersFollowTheDrawnSizeWithoutChurn) {
  TempContent content;
  content.Write("sprites/wide.svg",
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">"
                "<rect width=\"200\" height=\"100\" fill=\"#00ff00\"/></svg>");
  TestEngine t(320, 180, true, content.dir);
  auto sprite = RenderContext::Current()->LoadSprite("sprites/wide.svg");
  ASSERT_FALSE(sprite->placeholder());
  EXPECT_EQ(sprite->width(), 200);
  EXPECT_EQ(sprite->height(), 100);
  EXPECT_EQ(sprite->texturesHeld(), 0) << "nothing is rasterised before it is drawn";

  const Texture* natural = sprite->TextureFor(200, 100);
  // The raster may be wider than asked, never narrower, so drawing does not enlarge it. For 200
  // the bounds are 200 and 239.
  EXPECT_GE(natural->width(), 200);
  EXPECT_LE(natural->width(), 200 * 1.19 + 1);
  EXPECT_EQ(sprite->texturesHeld(), 1);
  // A little smaller reuses the raster; much larger makes a sharper one, in proportion.
  EXPECT_EQ(sprite->TextureFor(190, 95), natural);
  const Texture* large = sprite->TextureFor(640, 320);
  EXPECT_NE(large, natural);
  EXPECT_GE(large->width(), 640);
  // A request for 640 may give up to 800 pixels, and that slack is what lets the request for 650
  // below reuse this texture.
  EXPECT_LE(large->width(), 640 * 1.25);
  EXPECT_NEAR(double(large->height()) / large->width(), 0.5, 0.01);
  EXPECT_EQ(sprite->TextureFor(650, 325), large);
  // Stretched drawing rasterises by the larger scale.
  EXPECT_GE(sprite->TextureFor(100, 300)->height(), 300);
}

TEST(Sprites, EveryContentSvgsNaturalSizeIsReadWithoutRasterising) {
  int checked = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(PELLAVIA_SOURCE_CONTENT_DIR)) {
    if (e.path().extension() != ".svg") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::string svg((std::istreambuf_iterator<char>(in)), {});
    auto size = sprites::SvgNaturalSize(svg);
    ASSERT_TRUE(size) << e.path();
    // SDL reads straight from the string's memory without copying it, so svg has to stay alive and
    // unchanged until the stream is closed. IMG_LoadSVG_RW does not close its source, hence the
    // explicit close.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* natural = IMG_LoadSVG_RW(rw);
    SDL_RWclose(rw);
    ASSERT_NE(natural, nullptr) << e.path();
    // SDL_image's own surface is the reference: the size read from the text must match it exactly,
    // or the sprite's proportions would differ from the picture's.
    EXPECT_EQ(*size, (std::pair<int, int>{natural->w, natural->h})) << e.path();
    SDL_FreeSurface(natural);
    ++checked;
  }
  // Without this the test would pass on a folder that holds no SVG at all.
  EXPECT_GT(checked, 0);
  EXPECT_FALSE(sprites::SvgNaturalSize(R"(<svg width="10mm" height="5mm"/>)")) << "other units: the reader decides";
  // A newline separates attributes as well as a space does, "px" counts the same as no unit, and
  // fractions are cut off, so 7.5 gives 7.
  EXPECT_EQ(sprites::SvgNaturalSize("<svg\nwidth=\"12px\" height=\"7.5\">"), (std::pair<int, int>{12, 7}));
}

TEST(Sprites, RasterWidthsStepAndNeverShrink) {
  int previous = 0;
  for (int w = 1; w < 5000; w += 7) {
    int r = sprites::SvgRasterWidth(w);
    // Rasters need not grow past 4096: the last width tried, 4999, only has to give 4096 or more.
    EXPECT_GE(r, std::min(w, 4096));
    EXPECT_LE(r, std::max(2, int(w * 1.19 + 2)));
    // Equal results are allowed, since neighbouring widths are meant to share a step. Only a drop
    // would be wrong.
    EXPECT_GE(r, previous);
    previous = r;
  }
}

// An opaque picture stays opaque to the raster's last column and row: the SVG reader's surface can
// come out a pixel larger than the picture (27 of a 100-wide picture gave 28), which drew every
// such sprite smaller and shifted towards the top left.
TEST(Sprites, SvgRastersHoldOnlyThePicture) {
  std::string square = SolidSvg("#00ff00");
  std::string tall = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"100\" viewBox=\"0 0 40 100\">"
                     "<rect width=\"40\" height=\"100\" fill=\"#00ff00\"/></svg>";
  // The cases point at the two strings above, which therefore have to outlive the loop.
  struct Case {
    const std::string* svg;
    int width, height;
  };
  // Only the width is passed in, and the height follows from the picture with halves rounded up:
  // 40 x 100 at width 27 is 67.5 high, so 68, and at 13 it is 32.5, so 33.
  for (Case c : {Case{&square, 27, 27}, Case{&square, 28, 28}, Case{&square, 53, 53}, Case{&square, 100, 100},
                 Case{&tall, 27, 68}, Case{&tall, 13, 33}}) {
    SDL_Surface* s = sprites::RasteriseSvg(*c.svg, c.width);
    ASSERT_NE(s, nullptr) << c.width;
    // RGBA32 fixes the byte order in memory whatever format the rasteriser returned, so alpha is
    // the fourth byte of each pixel.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    EXPECT_EQ(rgba->w, c.width);
    EXPECT_EQ(rgba->h, c.height) << c.width;
    // Rows are pitch bytes apart, which can be more than four times the width.
    auto alpha = [&](int x, int y) { return static_cast<const Uint8*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3]; };
    EXPECT_GT(alpha(rgba->w - 1, rgba->h / 2), 200) << c.width;
    // The last row has a lower bar because it may be partly covered: a picture 67.5 pixels high
    // fills half of row 68, an alpha of about 127.
    EXPECT_GT(alpha(rgba->w / 2, rgba->h - 1), 100) << c.width;
    SDL_FreeSurface(rgba);
  }
  // Unlike LoadSprite, this helper answers unreadable input with null instead of a placeholder.
  EXPECT_EQ(sprites::RasteriseSvg("not a picture", 20), nullptr);
}

TEST(Sprites, BitmapsLoadAtTheirPixelSize) {
  TempContent content;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 24, 12, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 255));
  // IMG_SavePNG does not create missing folders.
  std::filesystem::create_directories(content.dir + "/sprites");
  ASSERT_EQ(IMG_SavePNG(s, (content.dir + "/sprites/b.png").c_str()), 0);
  SDL_FreeSurface(s);
  TestEngine t(320, 180, true, content.dir);
  auto* r = t.Add<SpriteRenderer>("B");
  r->SetSprite("sprites/b.png");
  ASSERT_NE(r->sprite(), nullptr);
  EXPECT_FALSE(r->sprite()->placeholder());
  EXPECT_EQ(r->sprite()->width(), 24);
  // With no size set, a hundred pixels make one unit, so 24 x 12 pixels draw as 0.24 x 0.12.
  EXPECT_EQ(r->drawnSize(), Vector2(0.24f, 0.12f));
  // A size set on the renderer replaces the one taken from the picture.
  r->size = {3, 1};
  EXPECT_EQ(r->drawnSize(), Vector2(3, 1));
}

TEST(Sprites, WithoutARendererNothingLoadsOrDraws) {
  TestEngine t;
  log::Capture capture;
  auto* r = t.Add<SpriteRenderer>("A");
  r->SetSprite("sprites/nothing-here.svg");
  EXPECT_EQ(r->sprite(), nullptr);
  t.engine->RunFrame(1.0 / 60);
  // The capture spans both the SetSprite call and the frame, so neither may log, even though the
  // file is missing.
  EXPECT_EQ(capture.text, "");
}

// Each engine draws with the renderer of its own render module: one made outside it is not its
// current renderer and does not keep it from making its own.
TEST(Renderers, EachEngineDrawsWithItsOwn) {
  engine::testing::SetHeadlessDisplay(64, 48);
  // The stray context stays alive to the end of the test, so the checks below run with a second
  // renderer present.
  auto stray = SdlRenderContext::Create(app::CurrentDisplay(), false);
  ASSERT_TRUE(stray) << stray.error();
  EXPECT_EQ(RenderContext::Current(), nullptr) << "no engine runs";
  {
    TestEngine without(64, 48, false);
    EXPECT_EQ(RenderContext::Current(), nullptr) << "this engine has no render module";
  }
  TestEngine with(64, 48, true);
  ASSERT_NE(with.module->context(), nullptr);
  EXPECT_EQ(RenderContext::Current(), with.module->context());
}

// A picture kept past its engine leaves its texture to the renderer that freed it, even when the
// next engine's renderer is made at the same address, and gives nothing more to draw.
TEST(Renderers, APictureKeptPastItsRendererIsLeftToIt) {
  TempContent content;
  content.Write("sprites/red.svg", SolidSvg("#ff0000"));
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 24, 12, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_EQ(IMG_SavePNG(s, (content.dir + "/sprites/b.png").c_str()), 0);
  SDL_FreeSurface(s);
  // One path for each kind of sprite: an SVG, a bitmap and a placeholder.
  for (const char* path : {"sprites/red.svg", "sprites/b.png", "sprites/missing.svg"}) {
    // Declared outside the inner block so that the sprite outlives the first engine.
    std::shared_ptr<Sprite> kept;
    {
      TestEngine first(64, 48, true, content.dir);
      kept = RenderContext::Current()->LoadSprite(path);
      // Asking for a texture here makes sure the kept sprite has one when its renderer goes away.
      ASSERT_NE(kept->TextureFor(32, 32), nullptr) << path;
    }
    TestEngine second(64, 48, true, content.dir);
    ASSERT_NE(RenderContext::Current(), nullptr);
    EXPECT_EQ(kept->TextureFor(32, 32), nullptr) << path << ": its texture went with the first renderer";
    EXPECT_EQ(kept->TextureFor(64, 64), nullptr) << path << ": no new one is made on the first renderer";
    kept.reset();  // under the sanitizer, freeing its texture through the second renderer is caught here
    // Loading the same path again must give a sprite that works with the second renderer, not the
    // dead one from the first.
    auto fresh = RenderContext::Current()->LoadSprite(path);
    EXPECT_NE(fresh->TextureFor(32, 32), nullptr) << path;
    second.engine->RunFrame(1.0 / 60);
  }
}

}  // namespace
