#pragma once
// Joins the HTTP client to the frame loop: polled once per frame before the fixed steps, so routines
// see completed requests in the frame they finish. The time limit comes from the setting
// "httpTimeoutSeconds" (15 by default).
#include "engine/core/EngineModule.h"
#include "engine/http/HttpClient.h"

namespace engine {

class HttpModule : public EngineModule {
 public:
  HttpModule();
  void BeginFrame() override { client_.Poll(); }
  HttpClient& client() { return client_; }
  // The running game's client, or null when the module is not installed.
  static HttpClient* Current();

 private:
  HttpClient client_;
};

}  // namespace engine
