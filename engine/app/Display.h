#pragma once
// The screen the game draws on: a window, or an off-screen surface of a fixed size when headless.
struct SDL_Window;

namespace engine::app {

struct Display {
  bool headless = true;
  int width = 1280, height = 720;  // pixels
  SDL_Window* window = nullptr;    // null when headless
  // A headless run that plays through a sound device keeps its fixed frame time in real time too:
  // the device plays in real time, so only then does what is heard match the frames run.
  bool headlessInRealTime = false;
};

Display& CurrentDisplay();

}  // namespace engine::app
