/*
 * Registers the focus scope as a component, with its two button references listed as named fields.
 */
#include "engine/ui/FocusScope.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(FocusScope, [](FieldTable<FocusScope>& t) {
  t.Field("backButton", &FocusScope::backButton).Field("firstSelected", &FocusScope::firstSelected);
});

}  // namespace engine
