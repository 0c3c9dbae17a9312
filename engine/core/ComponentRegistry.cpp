/*
 * Stores the component entries by name and holds the larger field readers together with the lookup
 * of object paths. Readers report problems through FieldContext::Fail, which adds the place to the
 * message. Object references take a second step: DeferResolve queues them on the load session, and
 * ResolvePath finds their objects when the queue is run.
 */
#include "engine/core/ComponentRegistry.h"

#include <cmath>
#include <limits>
#include <map>

#include "engine/core/LoadSession.h"

namespace engine {
namespace {
// A function-local static is built on first use, so registrations that run during static
// initialisation of other source files find the map ready.
std::map<std::string, ComponentRegistry::Entry>& Entries() {
  static std::map<std::string, ComponentRegistry::Entry> entries;
  return entries;
}
}  // namespace

void ComponentRegistry::Register(Entry entry) {
  std::string name = entry.name;
  // A second registration under the same name replaces the first.
  Entries()[name] = std::move(entry);
}

const ComponentRegistry::Entry* ComponentRegistry::Find(const std::string& name) {
  auto it = Entries().find(name);
  return it == Entries().end() ? nullptr : &it->second;
}

std::string ComponentRegistry::NameOf(const std::type_info& type) {
  for (auto& [name, entry] : Entries())
    if (*entry.type == type) return name;
  return type.name();
}

// Yields for example: a.json: object "Root/Gun", component "Spinner", field "Speed": expected a
// number. Parts that are empty are left out.
Status FieldContext::Fail(std::string_view problem) const {
  std::string m = file.empty() ? std::string() : file + ": ";
  if (!objectPath.empty()) m += "object \"" + objectPath + "\", ";
  if (!component.empty()) m += "component \"" + component + "\", ";
  if (!field.empty()) m += "field \"" + field + "\": ";
  m += problem;
  return Status::Error(m);
}

void DeferResolve(FieldContext& ctx, DeferredResolve resolve) {
  if (ctx.session) ctx.session->deferred.push_back(std::move(resolve));
}

// In a prefab the path is relative to the first root, whose own name is not part of it. In a scene
// the first part names a root: "Level/Door/Lock" searches root "Level" for "Door/Lock". Roots may
// share a name, so a failed search goes on to the next one.
GameObject* ResolvePath(const ResolveScope& scope, const std::string& path) {
  if (scope.prefab) {
    if (scope.roots.empty()) return nullptr;
    return scope.roots.front()->Find(path);
  }
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (GameObject* root : scope.roots) {
    if (root->name != head) continue;
    if (slash == std::string::npos) return root;
    if (GameObject* found = root->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

Status ReadVector(const nlohmann::json& j, float* out, int minCount, int maxCount, FieldContext& ctx) {
  std::string shape = minCount == maxCount ? std::to_string(minCount) : std::to_string(minCount) + " or " + std::to_string(maxCount);
  if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > maxCount)
    return ctx.Fail("expected a list of " + shape + " numbers");
  for (size_t i = 0; i < j.size(); ++i) {
    // The range is checked as a double, before narrowing: 1e39 is a finite double but too large
    // for a float. Numbers before the bad one are already in `out` when this fails.
    if (!j[i].is_number() || !std::isfinite(j[i].get<double>()) ||
        std::fabs(j[i].get<double>()) > static_cast<double>(std::numeric_limits<float>::max()))
      return ctx.Fail("expected a list of " + shape + " finite numbers");
    out[i] = j[i].get<float>();
  }
  return Status::Ok();
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

Status FieldCodec<Color>::Read(const nlohmann::json& j, Color& out, FieldContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    int bytes[4] = {0, 0, 0, 255};
    // Each round reads two digits after the '#': "#FF8000" gives 255, 128 and 0, then stops at i =
    // 6, so alpha keeps its preset 255.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
      int hi = HexDigit(s[i + 1]), lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
      if (hi < 0 || lo < 0) return ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
      bytes[i / 2] = hi * 16 + lo;
    }
    out = Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    return Status::Ok();
  }
  float v[4] = {1, 1, 1, 1};
  if (Status s = ReadVector(j, v, 3, 4, ctx); !s) return s;
  out = {v[0], v[1], v[2], v[3]};
  return Status::Ok();
}

Status FieldCodec<Prefab>::Read(const nlohmann::json& j, Prefab& out, FieldContext& ctx) {
  if (j.is_null()) {
    out = Prefab();
    return Status::Ok();
  }
  if (!j.is_string()) return ctx.Fail("expected a prefab path");
  // Prefabs are loaded while the field is read, not deferred like references, so a broken prefab
  // is reported at the field that names it.
  auto loaded = Prefab::Load(j.get<std::string>());
  if (!loaded) return ctx.Fail(loaded.error());
  out = loaded.value();
  return Status::Ok();
}

}  // namespace engine
