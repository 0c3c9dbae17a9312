// One rendered frame at 1280 x 720 (300 sprites, 30 lines of 100 points, a screen of interface
// rectangles) through the engine's renderer, against a bare SDL2 loop drawing the same primitives
// on the same renderer, interleaved frame by frame so both see the same machine noise.
//   bench_render            headless (SDL_VIDEODRIVER=offscreen for OpenGL, dummy for software)
//   bench_render --window   in a window (run under xvfb-run without a desktop)
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "engine/app/Display.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/SdlRenderContext.h"
#include "engine/render/SpriteRenderer.h"

#include "WindowedMain.h"

using namespace engine;

namespace {
// Raising kPictures also needs more entries in WriteContent's fill array, because the missing ones
// would be null pointers passed to the stream.
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kSprites = 300, kLines = 30, kLinePoints = 100, kPictures = 5;
bool gWindowed = false;

std::string WriteContent() {
  // The process id keeps two runs at the same time out of each other's folder. BM_RenderFrame
  // removes the folder once its counters are set.
  auto dir = std::filesystem::temp_directory_path() / ("pellavia-bench-render-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "sprites");
  const char* fills[kPictures] = {"#8fd14f", "#0ca789", "#12cdd4", "#fac710", "#e0457b"};
  // Each stream is a temporary, so the file is flushed and closed at the end of its statement,
  // before the engine can ask for it.
  for (int i = 0; i < kPictures; ++i)
    std::ofstream(dir / "sprites" / ("p" + std::to_string(i) + ".svg"))
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
        << "<circle cx=\"50\" cy=\"50\" r=\"46\" fill=\"" << fills[i] << "\"/>"
        << "<rect x=\"30\" y=\"30\" width=\"40\" height=\"40\" fill=\"#ffffff\" opacity=\"0.6\"/></svg>";
  return dir.string();
}

// Two large panels come first, then 24 tiles. The last tile starts at x = 80 + 5 * 190 = 1030 and
// y = 160 + 3 * 130 = 550, so it ends at (1190, 650), inside the second panel. Both drawing loops
// pick the alpha by index, so the panels must stay at 0 and 1.
std::vector<RectF> InterfaceRects() {
  std::vector<RectF> rects = {{0, 0, float(kWidth), 90}, {40, 120, 1200, 560}};
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 6; ++col) rects.push_back({80.0f + col * 190, 160.0f + row * 130, 160, 100});
  return rects;
}

void DrawInterface(RenderContext& r) {
  // Built on the first call only, so that the timed engine frames pay for drawing the list and not
  // for making it.
  static const std::vector<RectF> rects = InterfaceRects();
  for (size_t i = 0; i < rects.size(); ++i) r.FillRect(rects[i], Color::FromBytes(20, 30, 40, i < 2 ? 120 : 200));
}

// What the bare loop draws: the textures, rectangles and triangles the engine's frame ends up with.
struct BareFrame {
  struct SpriteDraw {
    // Borrowed from the engine's sprite. The bare loop only draws with it, so the engine has to
    // outlive this struct.
    SDL_Texture* texture;
    SDL_FRect dst;
    double angle;
    SDL_Color tint;
  };
  std::vector<SpriteDraw> sprites;
  std::vector<std::vector<SDL_Vertex>> lines;
  // Runs parallel to lines: entry i indexes the vertices in lines[i], so both must be filled
  // together.
  std::vector<std::vector<int>> lineIndices;
  std::vector<SDL_FRect> rects;
};

// Takes its own copy to sort, so the caller's samples keep their order. The list must not be
// empty. With 400 samples, p = 0.5 gives index 200; p = 1 would give 400 and is held to 399.
double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Waits until the frame is really drawn (a GPU renderer queues work): reads one pixel back.
void Finish(SDL_Renderer* r, bool windowed) {
  Uint32 pixel;
  SDL_Rect one{0, 0, 1, 1};
  // The read must come before the present, since SDL treats the back buffer's content as invalid
  // afterwards. Four bytes is both the size of one ARGB8888 pixel and the pitch of the single row.
  SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
  if (windowed) SDL_RenderPresent(r);
}

void BM_RenderFrame(benchmark::State& state) {
  app::Display& display = app::CurrentDisplay();
  // CurrentDisplay hands out a shared object, so it is reset to its defaults before the fields
  // this benchmark needs are set.
  display = app::Display{};
  display.width = kWidth;
  display.height = kHeight;
  display.headless = !gWindowed;
  if (gWindowed) {
    SDL_Init(SDL_INIT_VIDEO);
    display.window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, 0);
  }
  {
    // The inner block makes the engine go out of scope before the window is destroyed and SDL is
    // shut down below.
    EngineOptions options;
    options.contentDir = WriteContent();
    Engine engine(options);
    // With vsync on, a present would wait for the screen's refresh and the timings would show that
    // wait.
    engine.settings().Set("vsync", "false");
    auto owned = std::make_unique<RenderModule>();
    // Taken before the move, which leaves owned empty. The engine holds the module from then on.
    RenderModule* module = owned.get();
    engine.AddModule(std::move(owned));
    SdlRenderContext* ctx = module->context();
    if (!ctx) {
      state.SkipWithError("no renderer");
      return;
    }
    // The fixed seed repeats the same scene on every run. Braced lists evaluate left to right, so
    // x is drawn before y; an extra draw anywhere shifts all the values after it.
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> ux(-16, 16), uy(-9, 9), unit(0, 1);
    auto* cam = engine.CreateObject("Main Camera")->AddComponent<Camera>();
    cam->gameObject().tag = "MainCamera";
    cam->orthographicSize = 9;
    for (int i = 0; i < kSprites; ++i) {
      auto* s = engine.CreateObject("s")->AddComponent<SpriteRenderer>();
      s->SetSprite("sprites/p" + std::to_string(i % kPictures) + ".svg");
      float size = 0.6f + unit(rng);
      s->size = {size, size};
      s->transform().localPosition = {ux(rng), uy(rng), 0};
      s->transform().localRotation = unit(rng) * 360;
      // Seven orders against five pictures share no factor, so each order mixes all the pictures:
      // order 0 holds sprites 0, 7, 14, 21 and 28, with pictures 0, 2, 4, 1 and 3.
      s->sortingOrder = i % 7;
    }
    for (int i = 0; i < kLines; ++i) {
      auto* l = engine.CreateObject("l")->AddComponent<LineRenderer>();
      l->sortingLayerName = "Lines";
      l->SetWidth(0.3f);
      l->numCornerVertices = l->numCapVertices = 3;
      l->startColor = Color::FromBytes(250, 199, 16);
      l->endColor = Color::FromBytes(18, 205, 212);
      Vector2 p{ux(rng), uy(rng)};
      float heading = unit(rng) * 360;
      std::vector<Vector3> points;
      // A random walk: the heading turns by at most 20 either way before each step of 0.25, which
      // gives a bending line without sharp reversals. The point is stored before the step, so the
      // first one is the random start.
      for (int k = 0; k < kLinePoints; ++k) {
        points.push_back(p);
        heading += (unit(rng) - 0.5f) * 40;
        p += Rotate({0.25f, 0}, heading);
      }
      l->SetPositions(points);
    }
    ctx->AddOverlay(0, DrawInterface);
    engine.RunFrame(1.0 / 60);
    module->DrawFrame();  // warms the raster caches

    // The bare loop's copy of the same frame.
    BareFrame bare;
    // Taken once, so the bare copy stays at this camera position while the engine's camera moves
    // during the loop. Projecting the points is therefore no part of the bare time.
    CameraView view = cam->View();
    for (Renderer2D* r : Renderer2D::DrawOrder()) {
      if (auto* s = dynamic_cast<SpriteRenderer*>(r)) {
        Vector2 c = view.WorldToScreen(s->transform().position());
        // One side serves for both because the sprites were made square. The position is the
        // centre, so half is taken off: centre (640, 360) with w = 40 gives a corner at (620,
        // 340). The angle is negated because SDL turns clockwise for positive values.
        float w = s->size.x * view.pixelsPerUnit;
        bare.sprites.push_back({s->sprite()->TextureFor(int(w), int(w))->sdl(), {c.x - w / 2, c.y - w / 2, w, w},
                                -double(s->transform().rotation()), {255, 255, 255, 255}});
      } else if (auto* l = dynamic_cast<LineRenderer*>(r)) {
        const LineMesh& m = l->mesh();
        std::vector<SDL_Vertex> v;
        for (size_t i = 0; i < m.positions.size(); ++i) {
          Vector2 s = view.WorldToScreen(m.positions[i]);
          v.push_back({{s.x, s.y}, {m.colors[i].R8(), m.colors[i].G8(), m.colors[i].B8(), m.colors[i].A8()}, {0, 0}});
        }
        bare.lines.push_back(std::move(v));
        bare.lineIndices.push_back(m.indices);
      }
    }
    for (const RectF& r : InterfaceRects()) bare.rects.push_back({r.x, r.y, r.w, r.h});

    SDL_Renderer* sdl = ctx->sdl();
    std::vector<double> engineMs, bareMs;
    // Its parity moves the camera between x = 0 and x = 0.001, so the view differs from the
    // previous frame's without drifting away over the run.
    int frame = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
      // The engine's frame, with the camera creeping as when it follows the rider.
      cam->transform().localPosition = {(frame++ % 2) * 1e-3f, 0, 0};
      auto t0 = Clock::now();
      module->DrawFrame();
      Finish(sdl, gWindowed);
      // Ends the engine's half and starts the bare one. Both halves include a Finish, so both
      // carry the cost of the read-back.
      auto t1 = Clock::now();
      SDL_SetRenderDrawColor(sdl, 49, 77, 121, 255);
      SDL_RenderClear(sdl);
      for (auto& s : bare.sprites) {
        // SDL keeps the tint on the texture, and these textures come from the engine's sprites, so
        // it is set anew for each draw.
        SDL_SetTextureColorMod(s.texture, s.tint.r, s.tint.g, s.tint.b);
        SDL_SetTextureAlphaMod(s.texture, s.tint.a);
        SDL_RenderCopyExF(sdl, s.texture, nullptr, &s.dst, s.angle, nullptr, SDL_FLIP_NONE);
      }
      for (size_t i = 0; i < bare.lines.size(); ++i)
        SDL_RenderGeometry(sdl, nullptr, bare.lines[i].data(), int(bare.lines[i].size()), bare.lineIndices[i].data(),
                           int(bare.lineIndices[i].size()));
      for (size_t i = 0; i < bare.rects.size(); ++i) {
        SDL_SetRenderDrawColor(sdl, 20, 30, 40, i < 2 ? 120 : 200);
        SDL_RenderFillRectF(sdl, &bare.rects[i]);
      }
      Finish(sdl, gWindowed);
      auto t2 = Clock::now();
      engineMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      bareMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    state.SetLabel(ctx->rendererName());
    state.counters["engine_median_ms"] = Percentile(engineMs, 0.5);
    state.counters["engine_p99_ms"] = Percentile(engineMs, 0.99);
    state.counters["bare_median_ms"] = Percentile(bareMs, 0.5);
    state.counters["bare_p99_ms"] = Percentile(bareMs, 0.99);
    // Quotient of the two medians: 2.4 ms against 2.0 ms gives 1.2, so above 1 the engine is the
    // slower one.
    state.counters["ratio_median"] = Percentile(engineMs, 0.5) / Percentile(bareMs, 0.5);
    std::filesystem::remove_all(options.contentDir);
  }
  if (gWindowed) {
    SDL_DestroyWindow(display.window);
    display.window = nullptr;
    SDL_Quit();
  }
}
// The time the library prints covers an engine frame and a bare frame together; only the counters
// tell them apart.
BENCHMARK(BM_RenderFrame)->Iterations(400)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, &gWindowed); }
