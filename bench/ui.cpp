// The interface toolkit's share of a frame on a screen like the level list: 30 entries of a
// scrolling grid, each with a background, a button, three star images and two labels, under an
// animated canvas, at 1280 x 720.
//   BM_InterfaceFrame  one headless engine frame (pointer routing, layout, animators, no drawing)
//   BM_OverInterface   one "is the pointer over the interface" query
//   BM_DrawInterface   drawing every canvas through the renderer (text cached)
//   BM_DrawBare        the same draw calls made straight on the SDL renderer, for the ratio
// Run headless: SDL_VIDEODRIVER=dummy (software) or offscreen (OpenGL).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/app/Display.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/render/RenderModule.h"
#include "engine/render/SdlRenderContext.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {
constexpr int kEntries = 30;

RectTransform* Rect(GameObject* go, Vector2 anchorMin, Vector2 anchorMax, Vector2 size) {
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->sizeDelta = size;
  return rt;
}

// Builds the whole screen in its constructor and then runs one frame, so the benchmarks' loops
// start on a tree that has been through a frame already. It owns the engine: the Input and module
// pointers the benchmarks take from it are good only while the LevelList lives.
struct LevelList {
  explicit LevelList(bool withRenderer) {
    // The display is one object for the whole process and every benchmark here builds its own
    // LevelList, so it is reset before the engine is created.
    app::CurrentDisplay() = app::Display{};
    app::CurrentDisplay().width = 1280;
    app::CurrentDisplay().height = 720;
    engine = std::make_unique<Engine>();
    if (withRenderer) engine->AddModule(std::make_unique<RenderModule>());
    UiSystem::Install(*engine);
    GameObject* canvas = engine->CreateObject("LevelMenuCanvas");
    canvas->AddComponent<Canvas>();
    auto* anim = canvas->AddComponent<Animator>();
    AnimatorState open{"OpenLevelsMenu", 0.5f, true, {}};
    // The track finds its object by name, and Placeholder is created only further down, so the two
    // strings must stay equal. Its keys scale x and y from 0.9 at time 0 to 1 at time 0.5.
    open.tracks.push_back({"Placeholder", AnimatedProperty::LocalScale,
                           {{0, {AnimatorValue::Kind::List, {0.9f, 0.9f, 0, 1}, 2}},
                            {0.5f, {AnimatorValue::Kind::List, {1, 1, 0, 1}, 2}}}});
    anim->layers.push_back({"Base", "", {open}, {}});

    GameObject* placeholder = engine->CreateObject("Placeholder", canvas);
    Rect(placeholder, {0, 0}, {1, 1}, {-200, -100});
    placeholder->AddComponent<Image>()->color = Color::FromBytes(20, 30, 40, 200);
    GameObject* list = engine->CreateObject("LevelsList", placeholder);
    Rect(list, {0, 0}, {1, 1}, {-40, -40});
    list->AddComponent<Image>()->color = Color::Clear();
    list->AddComponent<RectMask2D>();
    auto* scroll = list->AddComponent<ScrollRect>();
    GameObject* content = engine->CreateObject("Content", list);
    auto* contentRect = Rect(content, {0, 1}, {1, 1}, {0, 3000});
    contentRect->pivot = {0.5f, 1};
    scroll->content = contentRect;
    scroll->horizontal = false;
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->cellSize = {1600, 200};
    grid->constraint = GridConstraint::FixedColumnCount;
    grid->constraintCount = 1;
    for (int i = 0; i < kEntries; ++i) {
      GameObject* entry = engine->CreateObject("Level" + std::to_string(i + 1), content);
      entry->AddComponent<RectTransform>();
      entry->AddComponent<Image>()->color = Color::FromBytes(143, 209, 79);
      entry->AddComponent<Button>();
      GameObject* nr = engine->CreateObject("LevelNr", entry);
      Rect(nr, {0, 0}, {0.2f, 1}, {0, 0});
      auto* t = nr->AddComponent<Text>();
      t->text = std::to_string(i + 1);
      t->fontSize = 72;
      t->alignment = TextAnchor::MiddleCenter;
      for (int s = 0; s < 3; ++s) {
        GameObject* star = engine->CreateObject("Star" + std::to_string(s), entry);
        Rect(star, {0.25f + 0.08f * s, 0.5f}, {0.25f + 0.08f * s, 0.5f}, {96, 96});
        star->AddComponent<Image>()->color = Color::FromBytes(250, 199, 16);
      }
      GameObject* score = engine->CreateObject("Score", entry);
      Rect(score, {0.6f, 0}, {1, 1}, {0, 0});
      // The scores run from 1000 to 1000 + 37 x 29 = 2073, so no two entries have the same string
      // and a cached text cannot serve two of them.
      score->AddComponent<Text>()->text = "<b>" + std::to_string(1000 + 37 * i) + "</b>  <color=#0CA789>01:15.50</color>";
    }
    engine->RunFrame(1.0 / 60);
  }
  std::unique_ptr<Engine> engine;
};

void BM_InterfaceFrame(benchmark::State& state) {
  LevelList ui(false);
  float x = 0;
  // The sampler holds x by reference, so frames may run only while x is in scope. The pointer
  // moves 7 pixels a frame up to 1204 and then returns to 0, which makes a cycle of 173 frames
  // within the 1280 pixel width.
  ui.engine->inputSampler = [&](Input& in) { in.PointerMove({x = x > 1200 ? 0 : x + 7, 360}); };
  for (auto _ : state) ui.engine->RunFrame(1.0 / 60);
}
BENCHMARK(BM_InterfaceFrame)->Unit(benchmark::kMicrosecond);

void BM_OverInterface(benchmark::State& state) {
  LevelList ui(false);
  Input& in = ui.engine->input();
  float x = 0;
  // No frame runs inside this loop, so the queries all meet the layout that the constructor's
  // frame left; only the pointer's x changes.
  for (auto _ : state) {
    x = x > 1200 ? 0 : x + 7;
    benchmark::DoNotOptimize(in.overInterface(Vector2{x, 360}));
  }
}
BENCHMARK(BM_OverInterface)->Unit(benchmark::kMicrosecond);

void BM_DrawInterface(benchmark::State& state) {
  LevelList ui(true);
  auto* module = ui.engine->GetModule<RenderModule>();
  if (!module || !module->context()) {
    state.SkipWithError("no renderer");
    return;
  }
  UiSystem* system = ui.engine->GetModule<UiSystem>();
  for (auto _ : state) system->Draw(*module->context());
}
BENCHMARK(BM_DrawInterface)->Unit(benchmark::kMicrosecond);

// Records what the interface draws (with clips resolved) so it can be replayed on bare SDL.
class Recorder final : public RenderContext {
 public:
  // One draw with the state its replay needs. For a fill the texture is null; for a copy it is
  // borrowed from whoever drew it, so the calls can be replayed only while the interface that made
  // them is alive.
  struct Call {
    bool fill;
    SDL_Texture* texture;
    SDL_FRect dst;
    Color color;
    bool clipped;
    SDL_Rect clip;
  };
  explicit Recorder(RenderContext& inner) : inner_(inner) {}
  SDL_Renderer* sdl() const override { return inner_.sdl(); }
  std::weak_ptr<const void> life() const override { return inner_.life(); }
  int width() const override { return inner_.width(); }
  int height() const override { return inner_.height(); }
  // The clip is resolved and stored at the moment of the call, because the stack will have changed
  // by the time of the replay.
  void FillRect(const RectF& r, Color c) override { calls.push_back({true, nullptr, {r.x, r.y, r.w, r.h}, c, !clips_.empty(), Clip()}); }
  void DrawTexture(const Texture& t, const RectF& r, Color c, float, const RectF*, bool, bool) override {
    calls.push_back({false, t.sdl(), {r.x, r.y, r.w, r.h}, c, !clips_.empty(), Clip()});
  }
  void DrawSprite(Sprite&, const RectF&, Color, float) override {}
  void DrawTriangles(const std::vector<Vertex>&, const std::vector<int>&, const Texture*) override {}
  // Each entry is already cut by the ones below it, so the top alone is the clip in force. Pushing
  // {0, 0, 100, 100} and then {50, 50, 100, 100} leaves {50, 50, 50, 50} on top, and a pop brings
  // back the first.
  void PushClip(const RectF& r) override { clips_.push_back(clips_.empty() ? r : Intersect(clips_.back(), r)); }
  void PopClip() override { clips_.pop_back(); }
  std::shared_ptr<Sprite> LoadSprite(const std::string& p) override { return inner_.LoadSprite(p); }
  std::shared_ptr<Sprite> SpriteFromSurface(const std::string& n, SDL_Surface* s) override { return inner_.SpriteFromSurface(n, s); }
  int AddOverlay(int, Overlay) override { return 0; }
  void RemoveOverlay(int) override {}
  std::vector<Call> calls;

 private:
  // SDL clips in whole pixels, so fractions are cut off: an x of 10.7 becomes 10. The empty
  // rectangle returned without a clip is not used, since the call then has clipped set to false.
  SDL_Rect Clip() const {
    if (clips_.empty()) return {};
    const RectF& c = clips_.back();
    return {int(c.x), int(c.y), int(c.w), int(c.h)};
  }
  RenderContext& inner_;
  std::vector<RectF> clips_;
};

void BM_DrawBare(benchmark::State& state) {
  LevelList ui(true);
  auto* module = ui.engine->GetModule<RenderModule>();
  if (!module || !module->context()) {
    state.SkipWithError("no renderer");
    return;
  }
  Recorder recorder(*module->context());
  ui.engine->GetModule<UiSystem>()->Draw(recorder);
  SDL_Renderer* r = module->context()->sdl();
  // This mode governs fills, not texture copies, and SDL's default would ignore their alpha.
  // Nothing in the loop changes it, so once is enough.
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  for (auto _ : state) {
    for (const auto& c : recorder.calls) {
      SDL_RenderSetClipRect(r, c.clipped ? &c.clip : nullptr);
      if (c.fill) {
        SDL_SetRenderDrawColor(r, c.color.R8(), c.color.G8(), c.color.B8(), c.color.A8());
        SDL_RenderFillRectF(r, &c.dst);
      } else {
        // Colour and alpha modulation stay with the texture, so they are set before each copy in
        // case the same texture appears again in another colour.
        SDL_SetTextureColorMod(c.texture, c.color.R8(), c.color.G8(), c.color.B8());
        SDL_SetTextureAlphaMod(c.texture, c.color.A8());
        SDL_RenderCopyF(r, c.texture, nullptr, &c.dst);
      }
    }
    SDL_RenderSetClipRect(r, nullptr);
  }
  state.counters["draw_calls"] = double(recorder.calls.size());
}
BENCHMARK(BM_DrawBare)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
