// Runs the game's runner in a real window (under Xvfb) with the renderer installed, takes the
// screenshot of the last frame and checks it shows the small scene of window_content/.
//   render_window_check CONTENT_DIR OUT_DIR
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Runner.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiSystem.h"

namespace {

struct Rgb {
  int r, g, b;
};

// SDL_PIXELFORMAT_RGBA32 stores red, green, blue and alpha in that byte order on any machine, so
// the first three bytes are the colour. Rows are stepped by pitch, which may be wider than the
// pixels. There is no bounds check: x and y must lie within a surface already converted to that
// format.
Rgb Pixel(SDL_Surface* rgba, int x, int y) {
  const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
  return {p[0], p[1], p[2]};
}

bool Near(Rgb a, Rgb b, int tolerance = 16) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "render_window_check: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: render_window_check CONTENT_DIR OUT_DIR");
  const std::string content = argv[1], out = argv[2], shotPath = out + "/window.png";
  // A picture left by an earlier run would otherwise pass the checks when this run writes none.
  std::remove(shotPath.c_str());
  std::vector<std::string> args = {"render_window_check", "--content-dir", content, "--data-dir", out + "/data",
                                   "--frames", "20", "--size", "640x360", "--screenshot", shotPath};
  // These pointers lead into the strings of args, so args must neither change nor go away until
  // the run has returned.
  std::vector<char*> argvRun;
  for (auto& a : args) argvRun.push_back(a.data());
  engine::app::RunHooks hooks;
  hooks.install = [](engine::Engine& e) {
    e.AddModule(std::make_unique<engine::RenderModule>());
    engine::UiSystem::Install(e);
  };
  if (int code = engine::app::Main(int(argvRun.size()), argvRun.data(), hooks); code != 0)
    return Fail("the run ended with status " + std::to_string(code));

  SDL_Surface* loaded = IMG_Load(shotPath.c_str());
  if (!loaded) return Fail("no screenshot at " + shotPath + ": " + IMG_GetError());
  // Pixel reads four bytes per pixel, whatever format the image file was loaded in.
  SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> guard(shot, SDL_FreeSurface);
  if (shot->w != 640 || shot->h != 360)
    return Fail("screenshot is " + std::to_string(shot->w) + "x" + std::to_string(shot->h) + ", not 640x360");

  // 360 pixels over 12 units: 30 per unit, the camera at the origin; the badge's centre at (320, 150),
  // its ring from 52 to 72 pixels out.
  const Rgb background{0x1E, 0x2A, 0x3A}, outerRing{0x8F, 0xD1, 0x4F}, inner{0x0C, 0xA7, 0x89};
  if (!Near(Pixel(shot, 5, 5), background)) return Fail("the corner is not the camera's background");
  // 62 is the middle of the ring's 52 to 72 pixels, so smoothed edges do not touch the sample.
  if (!Near(Pixel(shot, 320, 150 - 62), outerRing)) return Fail("the badge's outer ring is missing");
  if (!Near(Pixel(shot, 320, 150 - 40), inner)) return Fail("the badge's inner disc is missing");
  int lineish = 0, distinct = 0;
  Rgb last{-1, -1, -1};
  for (int x = 0; x < 640; x += 4) {
    // Every fourth column and second row of the lower third is sampled: 160 by 60 points. distinct
    // counts changes from one sample to the next, not different colours.
    for (int y = 180 + 60; y < 360; y += 2) {
      Rgb p = Pixel(shot, x, y);
      if (!Near(p, background, 40)) ++lineish;
      if (!Near(p, last, 2)) ++distinct;
      last = p;
    }
  }
  if (lineish < 100) return Fail("the ground line is missing");
  // The title: 640/1920 of 110 units is about 37 pixels of white letters from (20, 10) on.
  int white = 0, dark = 0;
  for (int x = 20; x < 300; ++x)
    for (int y = 10; y < 50; ++y) {
      Rgb p = Pixel(shot, x, y);
      if (p.r > 220 && p.g > 220 && p.b > 220) ++white;
      else if (Near(p, background, 24)) ++dark;
    }
  // Both counts are needed: a solid white block would have no background between letters, and a
  // bare background no white.
  if (white < 800 || dark < 800) return Fail("the title text is missing (" + std::to_string(white) + " white pixels)");
  if (distinct < 50) return Fail("the picture is nearly blank");
  std::printf("render_window_check: %s looks right\n", shotPath.c_str());
  return 0;
}
