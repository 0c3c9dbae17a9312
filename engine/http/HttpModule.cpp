#include "engine/http/HttpModule.h"

#include "engine/core/Engine.h"
#include "engine/core/Settings.h"

namespace engine {

HttpModule::HttpModule() {
  if (Engine* e = Engine::TryGet()) {
    double seconds = e->settings().GetNumber("httpTimeoutSeconds", 15);
    if (seconds > 0) client_.SetDefaultTimeout(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
  }
}

HttpClient* HttpModule::Current() {
  Engine* e = Engine::TryGet();
  HttpModule* m = e ? e->GetModule<HttpModule>() : nullptr;
  return m ? &m->client() : nullptr;
}

}  // namespace engine
