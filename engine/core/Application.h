#pragma once
// Application services for game code: links, quitting, the platform name, the version, the frame
// rate target and the screen's sleep.
#include <string>

#include "engine/core/Result.h"

namespace engine {

class Application {
 public:
  // Opens a link with the desktop's opener (setting "opener", default xdg-open), passing the address
  // as one argument and never through a shell, without waiting for it. Only http, https and mailto
  // addresses without control characters are accepted, so an address can never be read as an
  // option or open a local file.
  static Status OpenURL(const std::string& url);
  static void Quit();
  // Setting "platform", "android" by default.
  static std::string platform();
  static std::string version();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);  // 0 or less: no limit beyond vsync
  static bool screenNeverSleeps();
  static void SetScreenNeverSleeps(bool never);
  // Whether the window should fill the screen; the window follows at the end of the frame (F11
  // toggles it too). Headless runs only keep the wish.
  static bool fullscreen();
  static void SetFullscreen(bool on);
  static int qualityLevel();
  static void SetQualityLevel(int level);
};

// Checks an address for OpenURL; exposed for tests.
bool IsSafeUrl(const std::string& url);

}  // namespace engine
