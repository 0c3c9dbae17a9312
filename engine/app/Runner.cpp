/*
 * Turns command-line options into a running game and an exit status. Main parses the options and
 * Run does the rest: it resets the shared display, loads the input script, opens a window unless
 * headless, creates the engine, lets the hooks install modules, loads the first scene and loops
 * over frames until the frame limit or a quit request. Window events and script lines reach the
 * game through the engine's input sampler. The screenshot and report are made after the loop while
 * the engine still exists, and the window closes once the engine is gone.
 */
#include "engine/app/Runner.h"

#include <SDL.h>

#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/app/Display.h"
#include "engine/app/InputScript.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace engine::app {

Display& CurrentDisplay() {
  static Display display;
  return display;
}

// These hand out references to slots in the running engine, so setting one means assigning through
// the call, and each belongs inside the engine's lifetime. An unset slot is an empty function,
// which callers test before use.
std::function<Status(const std::string&)>& ScreenshotWriter() { return Engine::Get().driverLinks().writeScreenshot; }
std::function<Status(const std::string&)>& ButtonPresser() { return Engine::Get().driverLinks().pressButton; }
std::function<Status(const std::string&)>& FieldFocuser() { return Engine::Get().driverLinks().focusField; }

namespace {
constexpr double kHeadlessFrameTime = 1.0 / 60.0;
constexpr double kLongestFrame = 0.1;  // a dragged window or a breakpoint must not flood physics
// 600 frames of 1/60 s are 10 s of game time.
constexpr long long kDefaultHeadlessFrames = 600;

// Translates window events into pointer, action and quit input.
class WindowEvents {
 public:
  void Pump(Engine& engine, Input& input) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: engine.quitRequested = true; break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            CurrentDisplay().width = e.window.data1;
            CurrentDisplay().height = e.window.data2;
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
          // SDL also sends mouse events made up from touches. They are skipped in the mouse cases
          // because the finger cases handle the same touch, which would otherwise press twice.
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            input.PointerDown({float(e.button.x), float(e.button.y)});
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            input.PointerUp({float(e.button.x), float(e.button.y)});
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID) input.PointerMove({float(e.motion.x), float(e.motion.y)});
          break;
        case SDL_FINGERDOWN:
          // One finger at a time is the pointer. If finger 5 is down and finger 6 lands, 6 is
          // ignored, also for motion and release, and a new finger counts only once 5 has lifted
          // and finger_ is back at -1.
          if (finger_ < 0) {
            finger_ = e.tfinger.fingerId;
            input.PointerDown(FingerPixels(e));
          }
          break;
        case SDL_FINGERMOTION:
          if (e.tfinger.fingerId == finger_) input.PointerMove(FingerPixels(e));
          break;
        case SDL_FINGERUP:
          if (e.tfinger.fingerId == finger_) {
            input.PointerUp(FingerPixels(e));
            finger_ = -1;
          }
          break;
        case SDL_MOUSEWHEEL: {
          float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
          input.Scroll({flip * float(e.wheel.x), flip * float(e.wheel.y)});
          break;
        }
        case SDL_TEXTINPUT: input.TypeText(e.text.text); break;
        case SDL_KEYDOWN:
          // F11 changes only the wish; FollowFullscreenWish applies it to the window after the
          // frame. Ignoring repeats keeps a held key from toggling back and forth.
          if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) Application::SetFullscreen(!Application::fullscreen());
          if (e.key.repeat) {
            if (e.key.keysym.sym == SDLK_BACKSPACE) input.TypeText("\b");  // held Backspace keeps deleting
          } else {
            input.PressKey(SDL_GetKeyName(e.key.keysym.sym));
          }
          break;
        case SDL_KEYUP: input.ReleaseKey(SDL_GetKeyName(e.key.keysym.sym)); break;
        case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
          if (const char* b = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(e.cbutton.button)))
            for (auto& a : input.ActionsForButton(b)) input.PressAction(a);
          break;
        case SDL_CONTROLLERBUTTONUP:
          if (const char* b = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(e.cbutton.button)))
            for (auto& a : input.ActionsForButton(b)) input.ReleaseAction(a);
          break;
        default: break;
      }
    }
  }

 private:
  // SDL gives fingers as fractions of the renderer's logical size (the view between any bars).
  static Vector2 FingerPixels(const SDL_Event& e) {
    int w = CurrentDisplay().width, h = CurrentDisplay().height;
    // With a logical size set, a finger at x = 0.5 and a logical width of 1280 gives 640 whatever
    // the window's width; a size of 0 means none is set, and the display's size stands.
    if (SDL_Renderer* r = CurrentDisplay().window ? SDL_GetRenderer(CurrentDisplay().window) : nullptr) {
      int lw = 0, lh = 0;
      SDL_RenderGetLogicalSize(r, &lw, &lh);
      if (lw > 0 && lh > 0) w = lw, h = lh;
    }
    return {e.tfinger.x * float(w), e.tfinger.y * float(h)};
  }
  SDL_FingerID finger_ = -1;
};

Status OpenWindow(const RunOptions& options) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
    return Status::Error(std::string("cannot start the video system: ") + SDL_GetError());
  SDL_Window* w = SDL_CreateWindow("Pellavia", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                   options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) return Status::Error(std::string("cannot open a window: ") + SDL_GetError());
  CurrentDisplay().window = w;
  return Status::Ok();
}

// Follows the game's "screen never sleeps" wish. SDL holds the state, and starts a window with the
// screen saver off, so a wish to let the screen sleep is carried out too.
void KeepScreenAwake(bool never) {
  // Called after each windowed frame, so it returns when SDL already agrees: with never true and
  // the saver disabled, both sides are true.
  if (never == !SDL_IsScreenSaverEnabled()) return;
  if (never) SDL_DisableScreenSaver();
  else SDL_EnableScreenSaver();
}

// Brings the window to the game's full-screen wish (the settings screen's toggle, F11).
void FollowFullscreenWish(bool wanted) {
  SDL_Window* w = CurrentDisplay().window;
  if (!w) return;
  bool full = SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (full != wanted) SDL_SetWindowFullscreen(w, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void CloseWindow() {
  if (CurrentDisplay().window) SDL_DestroyWindow(CurrentDisplay().window);
  CurrentDisplay().window = nullptr;
  SDL_Quit();
}
}  // namespace

std::string BuildReport(Engine& engine) {
  nlohmann::ordered_json j;
  j["scene"] = engine.activeScene().name();
  j["frames"] = Time::frameCount();
  j["timeScale"] = Time::timeScale();
  for (auto& [name, field] : report::Fields()) {
    // A field that throws or returns invalid JSON is logged and left out, so it does not cost the
    // rest of the report.
    try {
      j[name] = nlohmann::json::parse(field());
    } catch (const std::exception& e) {
      log::Warning("report field " + name + " failed: " + e.what());
    }
  }
  return j.dump(2) + "\n";
}

int Run(const RunOptions& options, const RunHooks& hooks) {
  log::SetVerbose(options.verbose);
  Display& display = CurrentDisplay();
  display = Display{};
  display.headless = options.headless;
  display.width = options.width;
  display.height = options.height;

  InputScript script;
  if (!options.inputFile.empty()) {
    auto loaded = InputScript::Load(options.inputFile);
    if (!loaded) {
      std::cerr << "pellavia: " << loaded.error() << "\n";
      return 2;
    }
    script = std::move(loaded.value());
  }
  if (!options.headless)
    if (Status s = OpenWindow(options); !s) {
      std::cerr << "pellavia: " << s.message() << " (try --headless)\n";
      return 2;
    }

  int exitCode = 0;
  {
    // The enclosing block ends the engine's life before CloseWindow destroys the window and shuts
    // SDL down, so whatever the engine holds from SDL is released first.
    EngineOptions eo;
    eo.headless = options.headless;
    eo.contentDir = options.contentDir;
    eo.dataDir = options.dataDir.empty() ? files::DefaultDataDir() : options.dataDir;
    Engine engine(eo);
    if (hooks.install) hooks.install(engine);
    script.pressButton = [](const std::string& path) {
      return ButtonPresser() ? ButtonPresser()(path) : Status::Error("no interface to press buttons on");
    };
    script.focusField = [](const std::string& path) {
      return FieldFocuser() ? FieldFocuser()(path) : Status::Error("no interface to focus text inputs on");
    };
    WindowEvents events;
    engine.inputSampler = [&](Input& input) {
      if (!options.headless) events.Pump(engine, input);
      script.Apply(Time::frameCount(), input);
    };

    Status started = engine.scenes().LoadBuildList();
    if (started) started = engine.scenes().LoadSceneNow(options.scene.value_or(0));
    if (!started) {
      std::cerr << "pellavia: " << started.message() << "\n";
      exitCode = 2;
    } else {
      // A limit of -1 means no limit, the windowed default. A given 0 runs no frame yet still goes
      // on to the screenshot and report.
      long long frames = options.frames.value_or(options.headless ? kDefaultHeadlessFrames : -1);
      auto last = std::chrono::steady_clock::now();
      for (long long f = 0; (frames < 0 || f < frames) && !engine.quitRequested; ++f) {
        double dt = kHeadlessFrameTime;
        auto frameStart = std::chrono::steady_clock::now();
        if (!options.headless) {
          auto now = std::chrono::steady_clock::now();
          // A 2 s stall counts as 0.1 s. Starting the clock just before the loop keeps scene
          // loading out of the first frame's time.
          dt = std::min(kLongestFrame, std::chrono::duration<double>(now - last).count());
          last = now;
        }
        engine.RunFrame(dt);
        if (!options.headless) {
          KeepScreenAwake(Application::screenNeverSleeps());
          FollowFullscreenWish(Application::fullscreen());
        }
        // display refers to the shared object, so a flag set while the modules are installed is
        // seen here. The sleep fills up the frame: 5 ms of work leaves about 11.7 ms.
        if (options.headless && display.headlessInRealTime) {
          auto budget = std::chrono::duration<double>(kHeadlessFrameTime);
          auto spent = std::chrono::steady_clock::now() - frameStart;
          if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
        // last is this frame's start, so the work done counts towards the budget: at 30 frames per
        // second, 10 ms of work leaves about 23.3 ms to sleep. A rate of 0 or less sets no cap.
        if (!options.headless && Application::targetFrameRate() > 0) {
          auto budget = std::chrono::duration<double>(1.0 / Application::targetFrameRate());
          auto spent = std::chrono::steady_clock::now() - last;
          if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
      }
      if (!options.screenshotFile.empty()) {
        Status s = ScreenshotWriter() ? ScreenshotWriter()(options.screenshotFile)
                                      : Status::Error("screenshots need the renderer");
        if (!s) {
          std::cerr << "pellavia: screenshot: " << s.message() << "\n";
          exitCode = 1;
        }
      }
      // Tried even when the screenshot failed; either failure gives status 1, apart from the 2 of
      // a run that could not start.
      if (!options.reportFile.empty())
        if (Status s = files::WriteFileAtomic(options.reportFile, BuildReport(engine)); !s) {
          std::cerr << "pellavia: report: " << s.message() << "\n";
          exitCode = 1;
        }
    }
  }
  if (!options.headless) CloseWindow();
  return exitCode;
}

// Help that was asked for goes to standard output with status 0; after a bad option the same text
// follows the error on standard error.
int Main(int argc, char** argv, const RunHooks& hooks) {
  auto options = ParseCommandLine(argc, argv);
  if (!options) {
    std::cerr << "pellavia: " << options.error() << "\n" << Usage();
    return 2;
  }
  if (options->help) {
    std::cout << Usage();
    return 0;
  }
  return Run(options.value(), hooks);
}

}  // namespace engine::app
