/*
 * Turns JSON values into C++ members in three layers: a registry entry per component type, a
 * FieldTable that maps keys to members or setters, and a FieldCodec per value type that checks and
 * converts. An entry's `apply` runs FieldTable::ApplyAll, which calls the codec of each key's
 * field; codecs for lists and records call further codecs. The FieldContext is copied and extended
 * on the way down, so an error names its place, and the first error ends the walk. References are
 * only queued here and must be resolved once the objects exist.
 */
#pragma once
// Components register themselves by type name with a field table, so scene and prefab files can
// create them and set their editor values. Include this only in .cpp files: it brings in the JSON
// library.
//
//   // in Spinner.cpp
//   ENGINE_REGISTER_COMPONENT(Spinner, [](engine::FieldTable<Spinner>& t) {
//     t.Field("Speed", &Spinner::Speed).Field("Target", &Spinner::Target, engine::kRequired);
//   });
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Prefab.h"
#include "engine/core/Result.h"

namespace engine {

class LoadSession;

// Where a value is being read, for error messages: file, object path, component and field.
struct FieldContext {
  LoadSession* session = nullptr;
  std::string file;
  std::string objectPath;
  std::string component;
  std::string field;
  bool overriding = false;  // setting some fields of a prefab's component: required ones are already set
  Status Fail(std::string_view problem) const;
  // Returns a copy, so the caller can go on using its own context for the next field.
  FieldContext Sub(const std::string& suffix) const {
    FieldContext c = *this;
    c.field += suffix;
    return c;
  }
  // The context of item i of a list: field "name[i]".
  FieldContext Item(size_t i) const {
    FieldContext c = *this;
    c.field += '[';
    c.field += std::to_string(i);
    c.field += ']';
    return c;
  }
};

// A reference written as a path, resolved once the whole tree of the file exists.
using DeferredResolve = std::function<Status(const class ResolveScope&)>;
void DeferResolve(FieldContext& ctx, DeferredResolve resolve);
// Gives null when no object matches; the reference codec turns that into an error.
GameObject* ResolvePath(const ResolveScope& scope, const std::string& path);

inline constexpr bool kRequired = true;

// Declared but not defined, so registering a field of a type without a codec fails to compile.
// `Enable` is the slot for specialisations that cover a whole family of types through enable_if.
template <class T, class Enable = void>
struct FieldCodec;

// Enumerations read from their names; specialise EnumNames<E> with a static `values` array of
// {name, value} pairs.
template <class E>
struct EnumNames;

// Holds the fields of T as a flat list of appliers. Each applier hides its member's type behind
// one common signature, which lets a float and a reference sit in the same vector.
template <class T>
class FieldTable {
 public:
  using Apply = std::function<Status(T&, const nlohmann::json&, FieldContext&)>;
  struct Entry {
    std::string name;
    bool required;
    Apply apply;
  };

  template <class M>
  FieldTable& Field(std::string name, M T::*member, bool required = false) {
    // Captures the pointer to member, not an object, so one table serves all instances of T.
    entries_.push_back({std::move(name), required, [member](T& t, const nlohmann::json& j, FieldContext& ctx) {
                          return FieldCodec<M>::Read(j, t.*member, ctx);
                        }});
    return *this;
  }
  // A field whose value goes through a setter instead of straight into a member.
  template <class V>
  FieldTable& Setter(std::string name, std::function<void(T&, V)> set, bool required = false) {
    // V cannot be deduced from a lambda, so callers name it: Setter<float>("Speed", ...). The
    // setter runs only after a successful read and never sees a half-read value.
    entries_.push_back({std::move(name), required, [set](T& t, const nlohmann::json& j, FieldContext& ctx) {
                          V v{};
                          Status s = FieldCodec<V>::Read(j, v, ctx);
                          if (s) set(t, std::move(v));
                          return s;
                        }});
    return *this;
  }

  // Applies every key of a JSON object; unknown keys and missing required fields are errors.
  Status ApplyAll(T& target, const nlohmann::json& object, FieldContext& ctx,
                  std::initializer_list<std::string_view> ignoredKeys = {}) const {
    // nlohmann::json keeps object keys sorted, so fields are applied in key order, not in the
    // order of the file or the table. A setter must therefore not rely on another field being set
    // already. Fields applied before an error stay applied.
    for (auto it = object.begin(); it != object.end(); ++it) {
      bool ignored = false;
      for (auto k : ignoredKeys) ignored |= (k == it.key());
      if (ignored) continue;
      const Entry* e = FindEntry(it.key());
      FieldContext fc = ctx;
      // Nested names are joined with dots: key "Count" inside "Waves[2]" is reported as
      // "Waves[2].Count".
      fc.field = ctx.field.empty() ? it.key() : ctx.field + "." + it.key();
      if (!e) return fc.Fail("unknown field");
      if (Status s = e->apply(target, it.value(), fc); !s) return s;
    }
    for (const Entry& e : entries_) {
      // Only the key's presence is tested, not its value. The overriding flag travels with the
      // copied context, so records nested in an overridden component are not held to their
      // required fields either.
      if (e.required && !ctx.overriding && !object.contains(e.name)) {
        FieldContext fc = ctx;
        fc.field = ctx.field.empty() ? e.name : ctx.field + "." + e.name;
        return fc.Fail("required field is missing");
      }
    }
    return Status::Ok();
  }

 private:
  // The first entry wins if a name was added twice.
  const Entry* FindEntry(const std::string& name) const {
    for (const Entry& e : entries_)
      if (e.name == name) return &e;
    return nullptr;
  }
  std::vector<Entry> entries_;
};

// Maps type names to type-erased entries, so a loader can create and fill a component knowing only
// its name. Find's pointer stays valid while other names are registered, because the entries live
// in a std::map; it is null for an unknown name.
class ComponentRegistry {
 public:
  struct Entry {
    std::string name;
    const std::type_info* type;
    std::function<std::unique_ptr<Component>()> create;
    std::function<Status(Component&, const nlohmann::json&, FieldContext&)> apply;
  };
  static void Register(Entry entry);
  static const Entry* Find(const std::string& name);
  // Searches all entries for the type; one that is not registered gives the compiler's own name,
  // which may be mangled.
  static std::string NameOf(const std::type_info& type);

  template <class T>
  static void Register(const std::string& name, std::function<void(FieldTable<T>&)> describe) {
    // Shared because std::function needs a copyable callable: copies of the entry then use the
    // same table, which lives as long as any of them.
    auto table = std::make_shared<FieldTable<T>>();
    if (describe) describe(*table);
    Register(Entry{name, &typeid(T), [] { return std::make_unique<T>(); },
                   [table](Component& c, const nlohmann::json& j, FieldContext& ctx) {
                     // The cast is unchecked, so `apply` must be given a component of this entry's
                     // type, such as one made by its `create`. The key "type" is skipped, so a
                     // field of that name would never be applied.
                     return table->ApplyAll(static_cast<T&>(c), j, ctx, {"type"});
                   }});
  }
};

// Registers during static initialisation, before main in the usual case. Type is pasted into a
// variable name and also becomes the name in files, so it must be a plain identifier without a
// namespace. The variadic part lets the describing lambda contain commas.
#define ENGINE_REGISTER_COMPONENT(Type, ...)                                                    \
  static const bool kRegistered_##Type = [] {                                                   \
    ::engine::ComponentRegistry::Register<Type>(#Type, std::function<void(::engine::FieldTable<Type>&)>(__VA_ARGS__)); \
    return true;                                                                                \
  }()

// ---- codecs ----------------------------------------------------------------------------------

template <>
struct FieldCodec<bool> {
  static Status Read(const nlohmann::json& j, bool& out, FieldContext& ctx) {
    if (!j.is_boolean()) return ctx.Fail("expected true or false");
    out = j.get<bool>();
    return Status::Ok();
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static Status Read(const nlohmann::json& j, T& out, FieldContext& ctx) {
    if (!j.is_number()) return ctx.Fail("expected a number");
    if constexpr (std::is_integral_v<T>) {
      // A number written as 2.0 counts as floating point in JSON and is refused here.
      if (!j.is_number_integer()) return ctx.Fail("expected a whole number");
      // The parser stores non-negative numbers as unsigned, so they are compared as such and
      // values beyond the signed range do not wrap. For an 8-bit unsigned T, 300 fails the first
      // branch and -1 the second.
      if (j.is_number_unsigned() ? j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                                 : j.get<std::int64_t>() < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                                       j.get<std::int64_t>() > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
        return ctx.Fail("expected a whole number within range");
      out = j.get<T>();
    } else {
      double v = j.get<double>();
      // Must come before the cast, as converting an out-of-range double to a smaller type is
      // undefined.
      if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))
        return ctx.Fail("expected a finite number within range");
      out = static_cast<T>(v);
    }
    return Status::Ok();
  }
};

template <>
struct FieldCodec<std::string> {
  static Status Read(const nlohmann::json& j, std::string& out, FieldContext& ctx) {
    if (!j.is_string()) return ctx.Fail("expected a string");
    out = j.get<std::string>();
    return Status::Ok();
  }
};

Status ReadVector(const nlohmann::json& j, float* out, int minCount, int maxCount, FieldContext& ctx);

template <>
struct FieldCodec<Vector2> {
  static Status Read(const nlohmann::json& j, Vector2& out, FieldContext& ctx) {
    // Starts from the current values because `out` is written back even on failure: [5, "a"] sets
    // x to 5, keeps y and returns the error.
    float v[2] = {out.x, out.y};
    Status s = ReadVector(j, v, 2, 2, ctx);
    out = {v[0], v[1]};
    return s;
  }
};

template <>
struct FieldCodec<Vector3> {
  static Status Read(const nlohmann::json& j, Vector3& out, FieldContext& ctx) {
    // z starts at 0 instead of its current value, so the short form [3, 4] resets it.
    float v[3] = {out.x, out.y, 0};
    Status s = ReadVector(j, v, 2, 3, ctx);
    out = {v[0], v[1], v[2]};
    return s;
  }
};

// Colours: "#RRGGBB", "#RRGGBBAA", or [r, g, b(, a)] in 0..1.
template <>
struct FieldCodec<Color> {
  static Status Read(const nlohmann::json& j, Color& out, FieldContext& ctx);
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static Status Read(const nlohmann::json& j, std::vector<T>& out, FieldContext& ctx) {
    if (!j.is_array()) return ctx.Fail("expected a list");
    // Clearing first makes each item start from its defaults; resize alone would let old items
    // keep the values that the JSON leaves out. A list is thus replaced as a whole, never merged.
    out.clear();
    // Sized once before any item is read, because the reference codec keeps the addresses of items
    // and later growth would move them.
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      FieldContext item = ctx.Item(i);
      if (Status s = FieldCodec<T>::Read(j[i], out[i], item); !s) return s;
    }
    return Status::Ok();
  }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static Status Read(const nlohmann::json& j, E& out, FieldContext& ctx) {
    if (j.is_string()) {
      // Names must match exactly, including case; a miss lists the known names in the error.
      for (auto& [name, value] : EnumNames<E>::values)
        if (j.get<std::string>() == name) {
          out = value;
          return Status::Ok();
        }
      std::string known;
      for (auto& [name, value] : EnumNames<E>::values) known += (known.empty() ? "" : ", ") + std::string(name);
      return ctx.Fail("unknown value \"" + j.get<std::string>() + "\" (known: " + known + ")");
    }
    if (j.is_number_integer()) {
      // Numbers are cast as they are, without looking them up in `values`.
      out = static_cast<E>(j.get<int>());
      return Status::Ok();
    }
    return ctx.Fail("expected a name");
  }
};

// References: a path to an object of the same file, resolved after the tree exists.
template <class U>
struct FieldCodec<Ref<U>> {
  static Status Read(const nlohmann::json& j, Ref<U>& out, FieldContext& ctx) {
    if (j.is_null()) {
      out = Ref<U>();
      return Status::Ok();
    }
    if (!j.is_string()) return ctx.Fail("expected an object path");
    std::string path = j.get<std::string>();
    // This address is used when the queue is run, so the field must stay in place until then.
    Ref<U>* target = &out;
    // A copy, since the caller's context is gone by the time the reference is resolved.
    FieldContext where = ctx;
    DeferResolve(ctx, [target, path, where](const ResolveScope& scope) {
      GameObject* go = ResolvePath(scope, path);
      if (!go) return where.Fail("reference \"" + path + "\" resolves to nothing");
      if constexpr (std::is_same_v<U, GameObject>) {
        *target = go;
      } else {
        U* c = go->GetComponent<U>();
        if (!c) return where.Fail("object \"" + path + "\" has no " + ComponentRegistry::NameOf(typeid(U)));
        *target = c;
      }
      return Status::Ok();
    });
    // Ok here means only that the path is a string; a missing object or component is reported when
    // the queue is run.
    return Status::Ok();
  }
};

template <>
struct FieldCodec<Prefab> {
  static Status Read(const nlohmann::json& j, Prefab& out, FieldContext& ctx);
};

// Plain records with a static Fields(FieldTable<T>&) read from JSON objects.
template <class T>
concept DescribedRecord = requires(FieldTable<T>& t) { T::Fields(t); };

template <class T>
  requires DescribedRecord<T>
struct FieldCodec<T> {
  static Status Read(const nlohmann::json& j, T& out, FieldContext& ctx) {
    // Built on the first read of a T and then reused, so Fields runs once per type.
    static const FieldTable<T> table = [] {
      FieldTable<T> t;
      T::Fields(t);
      return t;
    }();
    if (!j.is_object()) return ctx.Fail("expected an object");
    // Keys that the object leaves out keep the value `out` already had.
    return table.ApplyAll(out, j, ctx);
  }
};

}  // namespace engine
