/*
 * Creates the module's HTTP client with the time limit from the settings, and lets other code find
 * that client through the running engine.
 */
#include "engine/http/HttpModule.h"

#include "engine/core/Engine.h"
#include "engine/core/Settings.h"

namespace engine {
namespace {
constexpr double kMaxTimeoutSeconds = 600;  // longer than any request the game makes should take
}  // namespace

HttpModule::HttpModule() {
  if (Engine* e = Engine::TryGet()) {
    double seconds = e->settings().GetNumberIn("httpTimeoutSeconds", 15, 0.1, kMaxTimeoutSeconds);
    // Seconds become whole milliseconds: 1.5 gives 1500. Without an engine the client keeps its
    // own default.
    client_.SetDefaultTimeout(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
  }
}

HttpClient* HttpModule::Current() {
  Engine* e = Engine::TryGet();
  HttpModule* m = e ? e->GetModule<HttpModule>() : nullptr;
  return m ? &m->client() : nullptr;
}

}  // namespace engine
