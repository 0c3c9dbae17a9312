/*
 * Writes each reset entry with the setter matching the type its variant holds, so 0 goes through
 * SetInt and 0.0f through SetFloat.
 */
#include "game/progress/StoredKeys.h"

#include "engine/core/Prefs.h"

namespace {
struct StoreOne {
  engine::Prefs& prefs;
  const char* key;
  void operator()(int v) const { prefs.SetInt(key, v); }
  void operator()(float v) const { prefs.SetFloat(key, v); }
  void operator()(const char* v) const { prefs.SetString(key, v); }
};
}  // namespace

void ApplyProgressReset(engine::Prefs& prefs) {
  for (const ProgressResetEntry& entry : kProgressReset) std::visit(StoreOne{prefs, entry.Key}, entry.Value);
}
