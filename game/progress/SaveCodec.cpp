/*
 * Turns the player's profile, level progress, colour flags and accessory flags into NRBF byte
 * strings and back; no file is opened here. The profile and the two flag saves are built as a
 * Graph of objects and handed to the library's encoder, while the level list is streamed record by
 * record by its own writer. Decoding takes one path for all four: the bytes become a Graph, a
 * ShapeReader picks values out of it by member name and type, and a mismatch travels as an
 * exception that DecodeWith turns into an error Result. Member names and their order tie the two
 * directions together, so a change to a layout has to be followed in the code that writes and
 * reads its values.
 */
#include "game/progress/SaveCodec.h"

#include <bit>
#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/nrbf/Graph.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Records.h"
#include "engine/nrbf/Wire.h"
#include "engine/nrbf/Writer.h"
#include "game/progress/SaveNames.h"
#include "game/progress/Vector3SerializationSurrogate.h"

namespace save {
namespace {

namespace nrbf = engine::nrbf;
using nrbf::ArrayObject;
using nrbf::ClassInfo;
using nrbf::ClassObject;
using nrbf::Graph;
using nrbf::MemberType;
using nrbf::Null;
using nrbf::Primitive;
using nrbf::PrimitiveType;
using nrbf::Value;

// ---- encoding ----

std::shared_ptr<const ClassInfo> Layout(std::string_view name, std::vector<nrbf::MemberInfo> members) {
  // Every class described through this helper is placed in the game's library. The point class
  // belongs to the engine's library, so its layout comes from Vector3SerializationSurrogate
  // instead.
  return std::make_shared<const ClassInfo>(ClassInfo{std::string(name), std::string(names::kGameLibrary), std::move(members)});
}

MemberType GameClass(std::string_view name) {
  return MemberType::OfClass(std::string(name), std::string(names::kGameLibrary));
}

const MemberType kBoolArray = MemberType::OfPrimitiveArray(PrimitiveType::Boolean);

// LevelsWriter::Run writes the values by hand in exactly this member order, with nothing to check
// one against the other, so a member added or moved here must be added or moved there too.
// ColorsInfo stays in the layout although it is written as null and not read back.
const std::shared_ptr<const ClassInfo>& LevelDataLayout() {
  static const auto kLayout = Layout(names::kLevelData, {
      {"BestScore", MemberType::OfPrimitive(PrimitiveType::Int32)},
      {"BestTime", MemberType::OfPrimitive(PrimitiveType::Single)},
      {"Completed", MemberType::OfPrimitive(PrimitiveType::Boolean)},
      {"Unlocked", MemberType::OfPrimitive(PrimitiveType::Boolean)},
      {"ConfirmedPickups", MemberType::OfPrimitive(PrimitiveType::Int32)},
      {"LevelLines", GameClass(names::kLineArray)},
      {"MaterialInfo", kBoolArray},
      {"ColorsInfo", kBoolArray},
  });
  return kLayout;
}

// LineRecord relies on these positions: member 0 is the class array from the engine's library,
// member 1 the primitive. Run writes each line's values in the same order.
const std::shared_ptr<const ClassInfo>& LineLayout() {
  static const auto kLayout = Layout(names::kLine, {
      {"LinePositions", MemberType::OfClass(std::string(names::kVector2Array), std::string(names::kEngineLibrary))},
      {"Distance", MemberType::OfPrimitive(PrimitiveType::Int32)},
  });
  return kLayout;
}

// Adds the flags to the graph as an object of their own and returns the value that refers to it,
// usable as a member or, for the colours, as the root.
Value FlagArray(Graph& g, const std::vector<bool>& flags) {
  return g.Add(ArrayObject::Of(nrbf::PrimitiveItems(flags)));
}

std::string EncodeGraph(const Graph& g) {
  auto bytes = nrbf::Encode(g);
  // The graphs built here are consistent by construction; a failure is a bug in this file.
  if (!bytes) throw std::logic_error("save encoding failed " + bytes.error().Describe());
  return std::move(*bytes);
}

// An enum is stored as a record with the single Int32 member value__. Marking it inline puts the
// record inside its holder instead of behind a reference; ShapeReader::Gender reads it back.
Value PlayerGenderValue(Graph& g, PlayerGender gender) {
  static const auto kLayout = Layout(names::kPlayerGender, {{"value__", MemberType::OfPrimitive(PrimitiveType::Int32)}});
  ClassObject e;
  e.info = kLayout;
  e.values = {Primitive(static_cast<std::int32_t>(gender))};
  e.inlineValue = true;
  return g.Add(std::move(e));
}

// The level file is the one that grows (every stroke's points), so it is written directly in
// the layout the graph writer would give it, without building a graph first. The tests pin it
// against the graph writer.
class LevelsWriter {
 public:
  std::string Run(const std::vector<LevelData>& levels) {
    std::size_t size = 512;  // the fixed records, roughly
    for (const LevelData& level : levels) {
      size += 40 + level.MaterialInfo.size();
      // A point takes 17 bytes: a type byte, two 4-byte ids and two 4-byte floats. A line of 100
      // points thus adds 60 + 1700 = 1760. The total only sizes the buffer and does not affect the
      // bytes written.
      for (const Line& line : level.LevelLines) size += 60 + 17 * line.LinePositions.size();
    }
    out_.Reserve(size);
    const std::int32_t rootId = TakeId();
    out_.U8(nrbf::record::kStreamHeader);
    out_.I32(rootId);
    out_.I32(-1);
    out_.I32(1);
    out_.I32(0);
    const std::int32_t game = TakeId();
    Library(game, names::kGameLibrary);

    out_.U8(nrbf::record::kBinaryArray);
    out_.I32(rootId);
    SingleArrayOfClass(levels.size(), names::kLevelData, game);
    // The level ids are taken in one unbroken run, which is what lets the next loop compute level
    // i's id as firstLevelId + i. Taking another id inside this loop would break that.
    const std::int32_t firstLevelId = next_;
    for (std::size_t i = 0; i < levels.size(); ++i) Reference(TakeId());

    std::vector<std::int32_t> arrayIds;  // LevelLines and MaterialInfo of each level
    for (std::size_t i = 0; i < levels.size(); ++i) {
      const LevelData& level = levels[i];
      const std::int32_t id = firstLevelId + static_cast<std::int32_t>(i);
      // Only the first level carries the class definition with its member names and types. The
      // others point back to it by id, so the first record has to come before them in the stream.
      if (i == 0) LevelDataRecord(id, game);
      else ClassWithId(id, firstLevelId);
      out_.I32(level.BestScore);
      // The float's bits are written unchanged, so the time reads back exactly, without rounding.
      out_.U32(std::bit_cast<std::uint32_t>(level.BestTime));
      out_.U8(level.Completed ? 1 : 0);
      out_.U8(level.Unlocked ? 1 : 0);
      out_.I32(level.ConfirmedPickups);
      // Reserves two ids per level, so level i finds its LevelLines id at arrayIds[2 * i] and its
      // MaterialInfo id at arrayIds[2 * i + 1]. For level 3 these are entries 6 and 7.
      for (int a = 0; a < 2; ++a) {
        arrayIds.push_back(TakeId());
        Reference(arrayIds.back());
      }
      out_.U8(nrbf::record::kObjectNull);  // ColorsInfo
    }

    std::vector<std::int32_t> lineIds;
    // Writes the arrays announced by the level records, in the order their ids were taken. A level
    // without lines or pickups still gets arrays of length 0, not nulls, because its record
    // already refers to them.
    for (std::size_t i = 0; i < levels.size(); ++i) {
      const LevelData& level = levels[i];
      out_.U8(nrbf::record::kBinaryArray);
      out_.I32(arrayIds[2 * i]);
      SingleArrayOfClass(level.LevelLines.size(), names::kLine, game);
      for (std::size_t l = 0; l < level.LevelLines.size(); ++l) {
        lineIds.push_back(TakeId());
        Reference(lineIds.back());
      }
      out_.U8(nrbf::record::kArraySinglePrimitive);
      out_.I32(arrayIds[2 * i + 1]);
      out_.I32(static_cast<std::int32_t>(level.MaterialInfo.size()));
      out_.U8(static_cast<std::uint8_t>(PrimitiveType::Boolean));
      for (bool f : level.MaterialInfo) out_.U8(f ? 1 : 0);
    }

    // The engine's library is registered by the first line, whose point array needs it.
    std::int32_t engine = 0;
    // Filled in the same nested order of levels and lines as lineIds, so one running lineIndex
    // serves for either list. Both loops must keep that order.
    std::vector<std::int32_t> positionIds;
    std::size_t lineIndex = 0;
    for (const LevelData& level : levels) {
      for (const Line& line : level.LevelLines) {
        if (engine == 0) {
          engine = TakeId();
          Library(engine, names::kEngineLibrary);
        }
        const std::int32_t id = lineIds[lineIndex++];
        // Ids are unique, so this holds for the very first line of the whole file only, even when
        // the first levels have none. That line defines the class for all later ones.
        if (id == lineIds.front()) LineRecord(id, game, engine);
        else ClassWithId(id, lineIds.front());
        positionIds.push_back(TakeId());
        Reference(positionIds.back());
        out_.I32(line.Distance);
      }
    }

    std::int32_t firstPointId = 0;
    lineIndex = 0;
    for (const LevelData& level : levels) {
      for (const Line& line : level.LevelLines) {
        out_.U8(nrbf::record::kBinaryArray);
        out_.I32(positionIds[lineIndex++]);
        SingleArrayOfClass(line.LinePositions.size(), names::kVector2, engine);
        // The local variable engine does not get in the way of the namespace here, because name
        // lookup before :: ignores variables. It is no longer 0 at this point, since the previous
        // loop set it at the first line.
        for (engine::Vector2 p : line.LinePositions) {
          // Points sit directly inside their array and no reference is written for them; their ids
          // are the counter's values negated. As the counter starts at 1, a point's id is never 0,
          // which leaves 0 free to mean that no point has been written yet.
          const std::int32_t id = -TakeId();
          if (firstPointId == 0) {
            firstPointId = id;
            PointRecord(id, engine);
          } else {
            ClassWithId(id, firstPointId);
          }
          out_.U32(std::bit_cast<std::uint32_t>(p.x));
          out_.U32(std::bit_cast<std::uint32_t>(p.y));
        }
      }
    }
    out_.U8(nrbf::record::kMessageEnd);
    return out_.Take();
  }

 private:
  std::int32_t TakeId() { return next_++; }

  void Library(std::int32_t id, std::string_view name) {
    out_.U8(nrbf::record::kBinaryLibrary);
    out_.I32(id);
    out_.Lps(name);
  }

  void Reference(std::int32_t id) {
    out_.U8(nrbf::record::kMemberReference);
    out_.I32(id);
  }

  void ClassWithId(std::int32_t id, std::int32_t metadataId) {
    out_.U8(nrbf::record::kClassWithId);
    out_.I32(id);
    out_.I32(metadataId);
  }

  // After the array record's type byte and id: Single, rank 1, the length, items of a class.
  void SingleArrayOfClass(std::size_t length, std::string_view itemClass, std::int32_t library) {
    out_.U8(0);
    out_.I32(1);
    out_.I32(static_cast<std::int32_t>(length));
    out_.U8(static_cast<std::uint8_t>(nrbf::BinaryType::Class));
    out_.Lps(itemClass);
    out_.I32(library);
  }

  // Writes the part common to all class definitions: all member names first, then all member
  // kinds. The caller must go on with the extra type details of each member, in order, and finish
  // with the id of the class's library.
  void ClassHeader(std::int32_t id, const ClassInfo& info) {
    out_.U8(nrbf::record::kClassWithMembersAndTypes);
    out_.I32(id);
    out_.Lps(info.name);
    out_.I32(static_cast<std::int32_t>(info.members.size()));
    for (const auto& m : info.members) out_.Lps(m.name);
    for (const auto& m : info.members) out_.U8(static_cast<std::uint8_t>(m.type.kind));
  }

  void LevelDataRecord(std::int32_t id, std::int32_t game) {
    const ClassInfo& info = *LevelDataLayout();
    ClassHeader(id, info);
    for (const auto& m : info.members) {
      // A class-typed member is detailed by its type name and library id. The remaining members,
      // single primitives and Boolean arrays alike, need just the byte of their primitive type.
      if (m.type.kind == nrbf::BinaryType::Class) {
        out_.Lps(m.type.typeName);
        out_.I32(game);
      } else {
        out_.U8(static_cast<std::uint8_t>(m.type.primitive));
      }
    }
    out_.I32(game);
  }

  void LineRecord(std::int32_t id, std::int32_t game, std::int32_t engine) {
    const ClassInfo& info = *LineLayout();
    ClassHeader(id, info);
    out_.Lps(info.members[0].type.typeName);
    out_.I32(engine);
    out_.U8(static_cast<std::uint8_t>(info.members[1].type.primitive));
    out_.I32(game);
  }

  void PointRecord(std::int32_t id, std::int32_t engine) {
    // The same surrogate supplies the layout here and reads the points back in ReadLine, so both
    // sides agree on the member names. The members are all treated as primitives.
    const ClassInfo& info = *Vector3SerializationSurrogate::Layout();
    ClassHeader(id, info);
    for (const auto& m : info.members) out_.U8(static_cast<std::uint8_t>(m.type.primitive));
    out_.I32(engine);
  }

  nrbf::ByteWriter out_;
  // The next free id. Libraries, arrays and records draw from this one counter, so no two of them
  // share a number.
  std::int32_t next_ = 1;
};

// ---- decoding ----

class ShapeError : public std::runtime_error {
 public:
  ShapeError(std::size_t offset, const std::string& message) : std::runtime_error(message), offset_(offset) {}
  std::size_t offset() const { return offset_; }

 private:
  // The position in the decoded bytes, which DecodeWith copies into the returned error.
  std::size_t offset_;
};

// Reads records out of a decoded graph by member names and types; any mismatch throws ShapeError
// with the offset of the record it was found in.
class ShapeReader {
 public:
  // Keeps a reference to the graph, not a copy, so the graph must outlive the reader. What Record,
  // MemberOf, Array and Items return also points into it, apart from the shared empty list.
  explicit ShapeReader(const Graph& g) : g_(g) {}

  const ClassObject& Record(const Value& v, std::string_view what) const {
    const ClassObject* c = g_.ClassAt(v);
    if (!c) Fail(v, std::string(what) + " is not a record");
    return *c;
  }

  // The holder is passed along only so that a failure can name the offset of the record being
  // read. Look-up is by name, so the order of members in the saved record does not matter.
  const Value& MemberOf(const Value& holder, const ClassObject& c, std::string_view name) const {
    const Value* v = c.Member(name);
    if (!v) Fail(holder, "record has no member " + std::string(name));
    return *v;
  }

  template <class T>
  T PrimitiveMember(const Value& holder, const ClassObject& c, std::string_view name) const {
    const auto* p = std::get_if<Primitive>(&MemberOf(holder, c, name));
    // The stored type must be exactly T; nothing is converted, so an Int32 where a Single belongs
    // is an error even if its number would fit.
    if (!p || !p->get<T>()) Fail(holder, "member " + std::string(name) + " has another type");
    return *p->get<T>();
  }

  std::string StringMember(const Value& holder, const ClassObject& c, std::string_view name) const {
    const Value& v = MemberOf(holder, c, name);
    // A null string reads as an empty one, but a missing member has already failed in MemberOf.
    if (std::holds_alternative<Null>(v)) return {};
    const auto* s = g_.StringAt(v);
    if (!s) Fail(holder, "member " + std::string(name) + " is not a string");
    return s->value;
  }

  // A one-dimensional array, or nullptr for a null one.
  const ArrayObject* Array(const Value& v, std::string_view what) const {
    if (std::holds_alternative<Null>(v)) return nullptr;
    const ArrayObject* a = g_.ArrayAt(v);
    if (!a || a->lengths.size() != 1) Fail(v, std::string(what) + " is not a one-dimensional array");
    return a;
  }

  // Items of a one-dimensional array of objects; a null array has none.
  const std::vector<Value>& Items(const Value& v, std::string_view what) const {
    static const std::vector<Value> kNone;
    const ArrayObject* a = Array(v, what);
    if (!a) return kNone;
    // Without this check an array of numbers would look like an empty list, as its contents sit in
    // primitives and not in items.
    if (!a->primitives.empty()) Fail(v, std::string(what) + " holds primitives where records belong");
    return a->items;
  }

  std::vector<bool> Flags(const Value& v, std::string_view what) const {
    const ArrayObject* a = Array(v, what);
    if (!a) return {};
    if (a->itemType.kind == nrbf::BinaryType::Primitive) {
      // An empty array reads as no flags before its item type is looked at, since it holds no
      // value that could be wrong.
      if (a->primitives.empty()) return {};
      const std::vector<bool>* compact = a->primitives.get<bool>();
      if (!compact) Fail(v, std::string(what) + " holds a non-boolean");
      return *compact;
    }
    // An array of objects whose items are typed Boolean values, as a lenient writer may store flags.
    std::vector<bool> flags;
    flags.reserve(a->items.size());
    for (const Value& item : a->items) {
      const auto* p = std::get_if<Primitive>(&item);
      if (!p || !p->get<bool>()) Fail(v, std::string(what) + " holds a non-boolean");
      flags.push_back(*p->get<bool>());
    }
    return flags;
  }

  // The enum as an inline record with value__, or as a bare Int32 from a lenient writer.
  PlayerGender Gender(const Value& holder, const ClassObject& c) const {
    const Value& v = MemberOf(holder, c, "PlayerGender");
    if (const auto* p = std::get_if<Primitive>(&v); p && p->get<std::int32_t>()) {
      return static_cast<PlayerGender>(*p->get<std::int32_t>());
    }
    return static_cast<PlayerGender>(PrimitiveMember<std::int32_t>(v, Record(v, "PlayerGender"), "value__"));
  }

  Line ReadLine(const Value& v) const {
    const ClassObject& c = Record(v, "a line");
    Line line;
    for (const Value& point : Items(MemberOf(v, c, "LinePositions"), "LinePositions")) {
      // The surrogate yields no value unless the record has x and y as Single members, and one
      // such point rejects the whole file instead of leaving a gap in the line.
      auto p = Vector3SerializationSurrogate::SetObjectData(Record(point, "a line point"));
      if (!p) Fail(point, "a line point has no Single members x and y");
      line.LinePositions.push_back(*p);
    }
    line.Distance = PrimitiveMember<std::int32_t>(v, c, "Distance");
    return line;
  }

  // Reads just the members the game keeps. ColorsInfo is not asked for, so it may be null, filled
  // or absent.
  LevelData ReadLevel(const Value& v) const {
    const ClassObject& c = Record(v, "a level entry");
    LevelData level;
    level.BestScore = PrimitiveMember<std::int32_t>(v, c, "BestScore");
    level.BestTime = PrimitiveMember<float>(v, c, "BestTime");
    level.Completed = PrimitiveMember<bool>(v, c, "Completed");
    level.Unlocked = PrimitiveMember<bool>(v, c, "Unlocked");
    level.ConfirmedPickups = PrimitiveMember<std::int32_t>(v, c, "ConfirmedPickups");
    for (const Value& line : Items(MemberOf(v, c, "LevelLines"), "LevelLines")) level.LevelLines.push_back(ReadLine(line));
    level.MaterialInfo = Flags(MemberOf(v, c, "MaterialInfo"), "MaterialInfo");
    return level;
  }

 private:
  [[noreturn]] void Fail(const Value& at, const std::string& message) const {
    // A value that is not an object in the graph, such as a bare primitive, has no position of its
    // own and is reported at offset 0.
    const nrbf::Object* o = g_.ObjectAt(at);
    throw ShapeError(o ? o->offset : 0, message);
  }

  const Graph& g_;
};

// Runs read on the decoded graph's root. The graph lives only inside this call, so read must
// return copies and no pointers or references into it. Bytes that are not a valid stream give the
// decoder's own error; a valid stream of the wrong shape gives the ShapeError's offset and
// message. Other exceptions pass through.
template <class T, class Read>
Result<T> DecodeWith(std::string_view bytes, Read read) {
  auto graph = nrbf::Decode(bytes);
  if (!graph) return graph.error();
  try {
    const Value root = nrbf::ObjectRef{graph->root};
    return read(ShapeReader(*graph), root);
  } catch (const ShapeError& e) {
    return nrbf::Error{e.offset(), e.what()};
  }
}

}  // namespace

std::string EncodePlayerData(const PlayerData& data) {
  static const auto kLayout = Layout(names::kPlayerData, {
      {"PlayerName", MemberType::OfString()},
      {"PlayerGender", GameClass(names::kPlayerGender)},
      {"PlayerColor", MemberType::OfString()},
      {"AccessoriesColor", MemberType::OfString()},
      {"ScooterColor", MemberType::OfString()},
      {"PlayerAccessories", kBoolArray},
  });
  Graph g;
  // The root is added first, with no values, so that it comes ahead of the objects it refers to.
  // Braced lists are evaluated from left to right, so the members' objects then follow in layout
  // order. The root is looked up again by index once they have all been added.
  g.root = g.Add(ClassObject{kLayout, {}, false}).index;
  // Each string is its own object, so equal colours are written twice, never shared.
  std::vector<Value> values = {g.AddString(data.PlayerName), PlayerGenderValue(g, data.PlayerGender),
                               g.AddString(data.PlayerColor), g.AddString(data.AccessoriesColor),
                               g.AddString(data.ScooterColor), FlagArray(g, data.PlayerAccessories)};
  std::get<ClassObject>(g.objects[g.root].body).values = std::move(values);
  return EncodeGraph(g);
}

Result<PlayerData> DecodePlayerData(std::string_view bytes) {
  return DecodeWith<PlayerData>(bytes, [](const ShapeReader& s, const Value& root) {
    const ClassObject& c = s.Record(root, "the root");
    PlayerData data;
    data.PlayerName = s.StringMember(root, c, "PlayerName");
    data.PlayerGender = s.Gender(root, c);
    data.PlayerColor = s.StringMember(root, c, "PlayerColor");
    data.AccessoriesColor = s.StringMember(root, c, "AccessoriesColor");
    data.ScooterColor = s.StringMember(root, c, "ScooterColor");
    data.PlayerAccessories = s.Flags(s.MemberOf(root, c, "PlayerAccessories"), "PlayerAccessories");
    return data;
  });
}

std::string EncodeLevelsData(const std::vector<LevelData>& levels) { return LevelsWriter().Run(levels); }

Result<std::vector<LevelData>> DecodeLevelsData(std::string_view bytes) {
  return DecodeWith<std::vector<LevelData>>(bytes, [](const ShapeReader& s, const Value& root) {
    std::vector<LevelData> levels;
    // Entries keep their file order, so position i in the result is level index i. One bad entry
    // fails the whole decode; no partial list is returned.
    for (const Value& entry : s.Items(root, "the root")) levels.push_back(s.ReadLevel(entry));
    return levels;
  });
}

std::string EncodeColorsData(const std::vector<bool>& colors) {
  Graph g;
  // The flag array itself is the root, with no record around it, and DecodeColorsData reads the
  // root directly as flags.
  g.root = std::get<nrbf::ObjectRef>(FlagArray(g, colors)).index;
  return EncodeGraph(g);
}

Result<std::vector<bool>> DecodeColorsData(std::string_view bytes) {
  return DecodeWith<std::vector<bool>>(bytes, [](const ShapeReader& s, const Value& root) {
    return s.Flags(root, "the root");
  });
}

std::string EncodeAccessorySave(const AccessorySave& data) {
  static const auto kLayout = Layout(names::kAccessorySave, {
      {"AccessoriesUnlockedData", kBoolArray},
      {"AccessoriesCollectedData", kBoolArray},
  });
  Graph g;
  g.root = g.Add(ClassObject{kLayout, {}, false}).index;
  // The same order of steps as in EncodePlayerData: root first, then the arrays in layout order,
  // then the values put into the root.
  std::vector<Value> values = {FlagArray(g, data.AccessoriesUnlockedData), FlagArray(g, data.AccessoriesCollectedData)};
  std::get<ClassObject>(g.objects[g.root].body).values = std::move(values);
  return EncodeGraph(g);
}

Result<AccessorySave> DecodeAccessorySave(std::string_view bytes) {
  return DecodeWith<AccessorySave>(bytes, [](const ShapeReader& s, const Value& root) {
    const ClassObject& c = s.Record(root, "the root");
    AccessorySave data;
    data.AccessoriesUnlockedData = s.Flags(s.MemberOf(root, c, "AccessoriesUnlockedData"), "AccessoriesUnlockedData");
    data.AccessoriesCollectedData = s.Flags(s.MemberOf(root, c, "AccessoriesCollectedData"), "AccessoriesCollectedData");
    return data;
  });
}

std::vector<bool> FitToCatalogue(std::vector<bool> flags, std::size_t catalogueLength) {
  // Flags are matched to the catalogue by position, so a shorter save gains false entries at the
  // end and a longer one loses its tail. With 15 saved flags and 17 catalogue rows, the first 15
  // stay as they are and the last two become false.
  flags.resize(catalogueLength, false);
  return flags;
}

}  // namespace save
