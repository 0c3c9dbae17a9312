/*
 * Opens links in an external program and gives access to application-wide values kept in the
 * current Engine. A link is checked first, then handed to a spawned child process whose exit the
 * engine collects. Opening links, quitting and asking for the platform work without an Engine; the
 * frame rate, sleep, quality and fullscreen accessors go through Engine::Get and need one.
 */
#include "engine/core/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Version.h"

extern char** environ;

namespace engine {
namespace {
ApplicationState& State() { return Engine::Get().application(); }
}  // namespace

bool IsSafeUrl(const std::string& url) {
  size_t colon = url.find(':');
  // A letter must come first, so ":x", "1a:b" and "-o:x" are refused here.
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (size_t i = 0; i < colon; ++i) {
    char c = url[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  // Unsigned matters: as signed char, UTF-8 bytes from 0x80 up would be negative and count as
  // control characters.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F) return false;
  // Links to the web and to mail only: file:, javascript: and custom schemes would let data the
  // game downloads open local files or run handlers.
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
  if (scheme != "http" && scheme != "https" && scheme != "mailto") return false;
  // "mailto:" alone fails: its size is 7 and colon + 1 is also 7.
  return url.size() > colon + 1;
}

Status Application::OpenURL(const std::string& url) {
  if (!IsSafeUrl(url)) {
    log::Warning("not opening \"" + url + "\": not a link");
    return Status::Error("not a link");
  }
  std::string opener = Engine::TryGet() ? Engine::Get().settings().GetString("opener", "xdg-open") : "xdg-open";
  std::vector<char*> argv = {opener.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // Zero means the child was started, not that the link opened, so a later failure of the opener
  // goes unreported.
  int rc = posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    log::Warning("cannot open \"" + url + "\": " + opener + " is not available");
    return Status::Error("opener not available");
  }
  // Never waited for here: a slow opener must not hold up the frame. The engine reaps it later.
  if (Engine* e = Engine::TryGet()) e->ReapLater(pid);
  else waitpid(pid, nullptr, 0);
  return Status::Ok();
}

void Application::Quit() {
  // Just raises a flag, so the calling code runs on; without an Engine nothing happens.
  if (Engine* e = Engine::TryGet()) e->quitRequested = true;
}

std::string Application::platform() {
  return Engine::TryGet() ? Engine::Get().settings().GetString("platform", "android") : "android";
}

std::string Application::version() { return kVersion; }
int Application::targetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }
bool Application::screenNeverSleeps() { return State().neverSleep; }
void Application::SetScreenNeverSleeps(bool never) { State().neverSleep = never; }
int Application::qualityLevel() { return State().quality; }
void Application::SetQualityLevel(int level) { State().quality = level; }
bool Application::fullscreen() { return State().fullscreen; }
void Application::SetFullscreen(bool on) { State().fullscreen = on; }

}  // namespace engine
