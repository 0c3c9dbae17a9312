/*
 * Turns an object graph into indented JSON by walking it depth first from the root. Values,
 * objects and bodies call each other recursively, carrying a depth, while a per-object flag
 * decides between writing a body and writing a reference. Objects met too deep go on a queue,
 * which is drained after the root has been written, so the root must come first. Strings and
 * primitives skip this bookkeeping and are written by value.
 */
#include "GraphJson.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace nrbf = engine::nrbf;
using Json = nlohmann::ordered_json;

// Past this depth objects are referenced and written at the top level, so output and its
// destruction never recurse deeply.
constexpr int kMaxDepth = 64;

const char* PrimitiveName(nrbf::PrimitiveType t) {
  switch (t) {
    case nrbf::PrimitiveType::Boolean: return "Boolean";
    case nrbf::PrimitiveType::Byte: return "Byte";
    case nrbf::PrimitiveType::Char: return "Char";
    case nrbf::PrimitiveType::Decimal: return "Decimal";
    case nrbf::PrimitiveType::Double: return "Double";
    case nrbf::PrimitiveType::Int16: return "Int16";
    case nrbf::PrimitiveType::Int32: return "Int32";
    case nrbf::PrimitiveType::Int64: return "Int64";
    case nrbf::PrimitiveType::SByte: return "SByte";
    case nrbf::PrimitiveType::Single: return "Single";
    case nrbf::PrimitiveType::TimeSpan: return "TimeSpan";
    case nrbf::PrimitiveType::DateTime: return "DateTime";
    case nrbf::PrimitiveType::UInt16: return "UInt16";
    case nrbf::PrimitiveType::UInt32: return "UInt32";
    case nrbf::PrimitiveType::UInt64: return "UInt64";
  }
  return "?";
}

// For PrimitiveArray the primitive field holds the element type, so Int32 there gives "Int32[]".
std::string TypeName(const nrbf::MemberType& t) {
  switch (t.kind) {
    case nrbf::BinaryType::Primitive: return PrimitiveName(t.primitive);
    case nrbf::BinaryType::String: return "String";
    case nrbf::BinaryType::Object: return "Object";
    case nrbf::BinaryType::SystemClass:
    case nrbf::BinaryType::Class: return t.typeName;
    case nrbf::BinaryType::ObjectArray: return "Object[]";
    case nrbf::BinaryType::StringArray: return "String[]";
    case nrbf::BinaryType::PrimitiveArray: return std::string(PrimitiveName(t.primitive)) + "[]";
  }
  return "?";
}

// Shortest text that reads back as the same float, as a JSON number.
template <class F>
Json FloatJson(F v) {
  // JSON has no literal for NaN or infinity and the library would write null, so these become
  // strings before any formatting.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // Widening a float directly would expose its rounding: 0.1f would print as 0.10000000149011612.
  // Going through the shortest float text "0.1" gives the double that prints as 0.1.
  return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

// One UTF-16 unit needs at most three bytes: 0x20AC becomes E2 82 AC.
std::string Utf8(char16_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;  // a lone surrogate half is replaced when the JSON is written
}

Json PrimitiveJson(const nrbf::Primitive& p) {
  return std::visit(
      [](const auto& v) -> Json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) return FloatJson(v);
        else if constexpr (std::is_same_v<T, char16_t>) return Utf8(v);
        else if constexpr (std::is_same_v<T, nrbf::Decimal>) return v.text();
        else if constexpr (std::is_same_v<T, nrbf::TimeSpan>) return Json{{"$type", "TimeSpan"}, {"ticks", v.ticks}};
        else if constexpr (std::is_same_v<T, nrbf::DateTime>) {
          // The top two bits are the kind and the low 62 the ticks: raw 0x4000000000000005 gives
          // kind 1, ticks 5.
          return Json{{"$type", "DateTime"}, {"ticks", v.raw & ((std::uint64_t{1} << 62) - 1)}, {"kind", v.raw >> 62}};
        } else if constexpr (std::is_same_v<T, std::int8_t> || std::is_same_v<T, std::uint8_t>) return static_cast<int>(v);
        else return v;
      },
      p.storage());
}

class JsonBuilder {
 public:
  explicit JsonBuilder(const nrbf::Graph& g) : g_(g), written_(g.objects.size(), false) {}

  Json Build() {
    Json doc;
    doc["root"] = ObjectJson(g_.root, 0);
    if (!deferred_.empty()) {
      Json& objects = doc["objects"];
      objects = Json::object();
      // Writing a deferred object can defer more; the index walks the growing list.
      for (std::size_t i = 0; i < deferred_.size(); ++i) {
        // Copied, not referenced, because Body can grow deferred_ and move its storage. Depth
        // restarts at 0 for each queued object.
        const std::uint32_t index = deferred_[i];
        objects[std::to_string(g_.objects[index].id)] = Body(index, 0);
      }
    }
    return doc;
  }

 private:
  Json ValueJson(const nrbf::Value& v, int depth) {
    if (std::holds_alternative<nrbf::Null>(v)) return nullptr;
    if (const auto* p = std::get_if<nrbf::Primitive>(&v)) return PrimitiveJson(*p);
    return ObjectJson(std::get<nrbf::ObjectRef>(v).index, depth);
  }

  Json ObjectJson(std::uint32_t index, int depth) {
    const nrbf::Object& o = g_.objects[index];
    // Strings are repeated in full at every mention, so they never need a reference or a flag.
    if (const auto* s = std::get_if<nrbf::StringObject>(&o.body)) return s->value;
    if (written_[index]) return Json{{"$ref", o.id}};
    // Set before the body is built, so an object that reaches itself gets a $ref instead of
    // endless recursion, and before queuing, so it is queued once.
    written_[index] = true;
    if (depth >= kMaxDepth) {
      deferred_.push_back(index);
      return Json{{"$ref", o.id}};
    }
    return Body(index, depth);
  }

  // Expects a class or array; ObjectJson has already returned for strings.
  Json Body(std::uint32_t index, int depth) {
    const nrbf::Object& o = g_.objects[index];
    Json j;
    j["$id"] = o.id;
    if (const auto* c = std::get_if<nrbf::ClassObject>(&o.body)) {
      j["$class"] = c->info->name;
      if (!c->info->library.empty()) j["$library"] = c->info->library;
      // This reference stays valid because j gains no further keys while it is in use; adding one
      // could move the stored entries.
      Json& members = j["members"];
      members = Json::object();
      for (std::size_t i = 0; i < c->values.size(); ++i) {
        // A repeated member name (legal in the stream) gets a suffix instead of hiding the first.
        std::string key = c->info->members[i].name;
        // Three members named x become x, x#2 and x#3; a suffix already taken is skipped.
        for (int n = 2; members.contains(key); ++n) key = c->info->members[i].name + "#" + std::to_string(n);
        members[key] = ValueJson(c->values[i], depth + 1);
      }
      return j;
    }
    const nrbf::ArrayObject& a = *o.array();
    j["$array"] = TypeName(a.itemType);
    if (!a.itemType.library.empty()) j["$library"] = a.itemType.library;
    if (a.shape != nrbf::ArrayShape::Single || !a.lowerBounds.empty()) {
      j["shape"] = a.shape == nrbf::ArrayShape::Jagged ? "Jagged" : a.shape == nrbf::ArrayShape::Rectangular ? "Rectangular" : "Single";
      j["lengths"] = a.lengths;
      if (!a.lowerBounds.empty()) j["lowerBounds"] = a.lowerBounds;
    }
    // Elements form one flat list even for a rectangular array, so lengths is needed to recover
    // its rows.
    Json& items = j["items"];
    items = Json::array();
    for (std::size_t i = 0; i < a.primitives.size(); ++i) items.push_back(ValueJson(nrbf::Value(a.primitives.At(i)), depth + 1));
    for (const nrbf::Value& item : a.items) items.push_back(ValueJson(item, depth + 1));
    return j;
  }

  const nrbf::Graph& g_;
  // Indexed like g_.objects; true means written, being written or queued.
  std::vector<bool> written_;
  std::vector<std::uint32_t> deferred_;
};

}  // namespace

void WriteGraphJson(const engine::nrbf::Graph& graph, std::ostream& out) {
  // With the replace handler, invalid UTF-8 in names or strings becomes U+FFFD; the default
  // handler would throw.
  out << JsonBuilder(graph).Build().dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}
