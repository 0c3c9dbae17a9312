/*
 * Gives the render tests their common ground: an engine tied to a matching display setting, a
 * scratch content folder, a simple picture and a way to read pixels back. TestEngine writes the
 * shared display settings before it builds the engine and puts the usual size back after
 * destroying it, so tests in one process do not inherit each other's screen. A test that needs
 * content writes it to a TempContent first and hands its dir to TestEngine.
 */
#pragma once
// A headless engine of a chosen screen size, with or without the renderer installed.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/app/Display.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderModule.h"

namespace engine::testing {

inline void SetHeadlessDisplay(int width, int height) {
  app::Display& d = app::CurrentDisplay();
  // Starts from the defaults so that no field set by an earlier test survives. The reference makes
  // this change the shared display itself.
  d = app::Display{};
  d.headless = true;
  d.width = width;
  d.height = height;
}

struct TestEngine {
  explicit TestEngine(int width = 1280, int height = 720, bool withRenderer = false, std::string contentDir = "") {
    SetHeadlessDisplay(width, height);
    EngineOptions o;
    o.headless = true;
    o.contentDir = std::move(contentDir);
    engine = std::make_unique<Engine>(o);
    if (withRenderer) {
      auto m = std::make_unique<RenderModule>();
      // The engine takes ownership on the next line, so this plain pointer is valid only while the
      // engine lives.
      module = m.get();
      engine->AddModule(std::move(m));
    }
  }
  ~TestEngine() {
    // The engine goes first, so its teardown still sees the display size it was built with.
    engine.reset();
    SetHeadlessDisplay(1280, 720);
  }
  // The engine's object owns the component; tests must not delete the pointer or use it after the
  // TestEngine is gone.
  template <class T>
  T* Add(const std::string& name, Vector2 position = {}) {
    GameObject* go = engine->CreateObject(name);
    go->transform.localPosition = position;
    return go->AddComponent<T>();
  }
  std::unique_ptr<Engine> engine;
  RenderModule* module = nullptr;
};

// A folder of content files for one test, removed afterwards.
struct TempContent {
  TempContent() {
    // The process id separates test programs running at once, and the counter separates folders
    // within one program.
    dir = (std::filesystem::temp_directory_path() /
           ("pellavia-render-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++)))
              .string();
    std::filesystem::create_directories(dir);
  }
  ~TempContent() { std::filesystem::remove_all(dir); }
  void Write(const std::string& relative, const std::string& text) const {
    std::filesystem::path p = std::filesystem::path(dir) / relative;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // engine looks for it.
    std::ofstream(p, std::ios::binary) << text;
  }
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::string dir;
};

// A square picture of one colour, 100 x 100 in its view box.
inline std::string SolidSvg(const std::string& fill) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
         "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"" + fill + "\"/></svg>";
}

struct Rgba {
  int r, g, b, a;
};

// Reads one pixel of a picture file.
inline Rgba PixelAt(SDL_Surface* s, int x, int y) {
  // This format puts the bytes in r, g, b, a order on any machine, whatever the file's own layout.
  // The copy is freed here, while the caller keeps s and must pass a point inside it.
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  Uint8* p = static_cast<Uint8*>(c->pixels) + y * c->pitch + x * 4;
  Rgba out{p[0], p[1], p[2], p[3]};
  SDL_FreeSurface(c);
  return out;
}

}  // namespace engine::testing
