/*
 * Hooks the click of the Button on the same object to Open; Url is read at each click, so a later
 * change takes effect.
 */
#include "game/ui/OpenLink.h"

#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"

using namespace engine;

void OpenLink::Awake() {
  if (Button* b = GetComponent<Button>()) b->onClick.AddListener([this] { Open(Url); });
}

void OpenLink::Open(const std::string& url) {
  if (!url.empty()) Application::OpenURL(url);
}

ENGINE_REGISTER_COMPONENT(OpenLink, [](FieldTable<OpenLink>& t) { t.Field("Url", &OpenLink::Url); });
