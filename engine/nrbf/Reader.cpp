/*
 * Decodes a byte stream into a Graph in one forward pass, followed by a pass that binds
 * references. Run reads the header and then the top-level records; ReadObjectRecord sends each to
 * the class, string or array code, which adds the object to the graph, and ReadSlots fills the
 * slots and calls back into ReadObjectRecord for nested records. All steps share one read
 * position, the id index, the library table and the list of pending references, so bytes must be
 * consumed exactly in stream order. A malformed stream is reported by throwing WireError, which
 * Decode turns into an Error with an offset.
 */
#include "engine/nrbf/Reader.h"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/nrbf/Wire.h"

namespace engine::nrbf {
namespace {

std::string Hex(std::uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[b >> 4] + kDigits[b & 0xF];
}

// Product of the lengths, saturated just above 2^31 so it never overflows.
std::uint64_t ItemCount(const std::vector<std::int32_t>& lengths) {
  // Lengths must not be negative, which ReadCount ensures. Each factor is then at most 2^31, so a
  // product stays within 2^62 before it is capped: {65536, 65536} is 2^32 and comes back as 2^31.
  constexpr std::uint64_t kCap = std::uint64_t{1} << 31;
  std::uint64_t count = 1;
  for (std::int32_t n : lengths) {
    // A zero length empties the array even after the cap was reached: {65536, 65536, 0} gives 0.
    if (n == 0) return 0;
    count = std::min(count * static_cast<std::uint64_t>(n), kCap);
  }
  return count;
}

// Object ids to graph indices. Writers number objects from 1 upwards (and inline values from -1
// downwards), so most ids index a vector; a hash map took about 40 bytes an object, a fifth of a
// levels file's decoding. Ids far from the count so far go to the map, so a stream of a few huge
// ids cannot make the vectors large.
class IdIndex {
 public:
  std::optional<std::uint32_t> Find(std::int32_t id) const {
    const auto& dense = id > 0 ? positive_ : negative_;
    const std::uint64_t slot = Slot(id);
    if (slot < dense.size() && dense[static_cast<std::size_t>(slot)] != kNone) return dense[static_cast<std::size_t>(slot)];
    // A kNone slot is not yet a miss. An id that was too far away when it was added stays in the
    // map, even if the vector later grows over its slot.
    auto it = sparse_.find(id);
    if (it == sparse_.end()) return std::nullopt;
    return it->second;
  }

  // Expects an id that is neither 0 nor already present; ReadObjectId checks both before an object
  // is added.
  void Add(std::int32_t id, std::uint32_t index) {
    auto& dense = id > 0 ? positive_ : negative_;
    const std::uint64_t slot = Slot(id);
    // For the first object (index 0) the limit is 1024 + 2 = 1026, so id 1026 (slot 1025) goes to
    // the vector and id 1027 to the map. The limit rises by two with each object.
    if (slot < kDenseReach + 2 * (static_cast<std::uint64_t>(index) + 1)) {
      if (slot >= dense.size()) dense.resize(static_cast<std::size_t>(slot) + 1, kNone);
      dense[static_cast<std::size_t>(slot)] = index;
    } else {
      sparse_.emplace(id, index);
    }
  }

 private:
  // Marks a vector slot whose id has not been added.
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  // Ids below this plus twice the count of objects so far are kept in the vectors: they stay
  // within a few bytes an object, however the ids are spread.
  static constexpr std::uint64_t kDenseReach = 1024;

  // Ids 1 and -1 both map to slot 0, each in its own vector. Widening before the negation matters
  // for the lowest int32, whose negation does not fit in 32 bits. Id 0 wraps to the largest
  // uint64, beyond either vector, so Find(0) finds nothing.
  static std::uint64_t Slot(std::int32_t id) {
    return id > 0 ? static_cast<std::uint64_t>(id) - 1 : static_cast<std::uint64_t>(-static_cast<std::int64_t>(id)) - 1;
  }

  std::vector<std::uint32_t> positive_, negative_;
  std::unordered_map<std::int32_t, std::uint32_t> sparse_;
};

class StreamReader {
 public:
  StreamReader(std::string_view bytes, const DecodeOptions& options) : in_(bytes), options_(options) {}

  // Can run once per reader, since the graph is moved out at the end. The root is looked up after
  // all records are read because the header names it before any object exists.
  Graph Run() {
    const std::int32_t rootId = ReadHeader();
    for (;;) {
      // Taken before the type byte, so that stored offsets and errors point at the start of the
      // record.
      const std::size_t at = in_.Offset();
      const std::uint8_t type = in_.U8();
      if (type == record::kMessageEnd) break;
      if (type == record::kBinaryLibrary) {
        ReadLibrary();
        continue;
      }
      if (!ReadObjectRecord(type, at, /*inlineValue=*/false, 0)) {
        ByteReader::FailAt(at, "record type " + Hex(type) + " cannot stand at the top level");
      }
    }
    if (!options_.allowTrailingBytes && !in_.AtEnd()) {
      in_.Fail(std::to_string(in_.Remaining()) + " bytes follow MessageEnd");
    }
    ResolveReferences();
    auto root = objectsById_.Find(rootId);
    // Offset 1 is where the root id stands, right after the one-byte header record type.
    if (!root) ByteReader::FailAt(1, "root id " + std::to_string(rootId) + " names no object");
    if (IsInlineValue(*root)) ByteReader::FailAt(1, "the root is a value written inline");
    graph_.root = *root;
    return std::move(graph_);
  }

 private:
  // A slot waiting for its object. The holder is a graph index and the slot a position, not
  // pointers, because the slot vector can still grow and move its elements. The offset and the
  // expected type are kept for the checks made when the reference is bound.
  struct PendingReference {
    std::uint32_t holder;
    std::size_t slot;
    std::int32_t id;
    std::size_t offset;
    MemberType expected;
  };

  std::int32_t ReadHeader() {
    if (in_.U8() != record::kStreamHeader) ByteReader::FailAt(0, "not an NRBF stream: no stream header");
    const std::int32_t rootId = in_.I32();
    in_.I32();  // header id: unused for object graphs
    const std::size_t versionAt = in_.Offset();
    const std::int32_t major = in_.I32();
    const std::int32_t minor = in_.I32();
    if (major != 1 || minor != 0) {
      ByteReader::FailAt(versionAt, "unsupported version " + std::to_string(major) + "." + std::to_string(minor));
    }
    return rootId;
  }

  void ReadLibrary() {
    const std::size_t at = in_.Offset();
    const std::int32_t id = in_.I32();
    if (id <= 0) ByteReader::FailAt(at, "library id " + std::to_string(id) + " is not positive");
    std::string name = in_.Lps();
    if (name.empty()) ByteReader::FailAt(at, "library name is empty");
    // emplace leaves an existing entry alone and returns false, which is how a second definition
    // is noticed.
    if (!libraries_.emplace(id, std::move(name)).second) {
      ByteReader::FailAt(at, "library id " + std::to_string(id) + " defined twice");
    }
  }

  // A library must be defined before the record that uses it. The returned reference points into
  // the table; callers copy the name.
  const std::string& LibraryName() {
    const std::size_t at = in_.Offset();
    const std::int32_t id = in_.I32();
    auto it = libraries_.find(id);
    if (it == libraries_.end()) ByteReader::FailAt(at, "library id " + std::to_string(id) + " is not defined yet");
    return it->second;
  }

  PrimitiveType ReadPrimitiveCode() {
    const std::uint8_t code = in_.U8();
    auto type = PrimitiveTypeFromCode(code);
    // The code byte is already consumed, so the error points one back.
    if (!type) ByteReader::FailAt(in_.Offset() - 1, "invalid primitive type " + std::to_string(code));
    return *type;
  }

  // AdditionalInfo of a binary type, into t.
  void ReadTypeInfo(MemberType& t) {
    // The kinds under default carry no further bytes. For Class the type name comes before the
    // library id, and swapping the two reads would misread the stream.
    switch (t.kind) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: t.primitive = ReadPrimitiveCode(); break;
      case BinaryType::SystemClass: t.typeName = in_.Lps(); break;
      case BinaryType::Class:
        t.typeName = in_.Lps();
        t.library = LibraryName();
        break;
      default: break;
    }
  }

  BinaryType ReadBinaryType() {
    const std::uint8_t b = in_.U8();
    // 0 to 7 are exactly the values of BinaryType, so the cast below yields a named enumerator.
    if (b > 7) ByteReader::FailAt(in_.Offset() - 1, "invalid binary type " + std::to_string(b));
    return static_cast<BinaryType>(b);
  }

  // Refuses a count before anything is allocated for it: 1,000,000 members at 2 bytes each cannot
  // fit in 100 remaining bytes. A minBytesEach of 0 switches that test off and leaves the sign
  // check. The product is formed in 64 bits so it cannot overflow.
  std::int32_t ReadCount(const char* what, std::size_t minBytesEach) {
    const std::size_t at = in_.Offset();
    const std::int32_t n = in_.I32();
    if (n < 0) ByteReader::FailAt(at, std::string(what) + " " + std::to_string(n) + " is negative");
    if (static_cast<std::uint64_t>(n) * minBytesEach > in_.Remaining()) {
      ByteReader::FailAt(at, std::string(what) + " " + std::to_string(n) + " does not fit in the " +
                                 std::to_string(in_.Remaining()) + " bytes that remain");
    }
    return n;
  }

  // Negative ids are accepted, as inline values use them. Uniqueness matters because a second Add
  // under the same id would overwrite the dense entry.
  std::int32_t ReadObjectId() {
    const std::size_t at = in_.Offset();
    const std::int32_t id = in_.I32();
    if (id == 0) ByteReader::FailAt(at, "object id 0");
    if (objectsById_.Find(id)) ByteReader::FailAt(at, "object id " + std::to_string(id) + " defined twice");
    return id;
  }

  // Callers add classes and object arrays before filling their slots, so an id can be found while
  // its object is still incomplete.
  std::uint32_t AddObject(std::int32_t id, std::size_t at, decltype(Object::body) body) {
    const auto index = static_cast<std::uint32_t>(graph_.objects.size());
    graph_.objects.push_back(Object{id, at, std::move(body)});
    objectsById_.Add(id, index);
    return index;
  }

  // True for class objects alone; a string or an array nested in a slot is an ordinary object that
  // references may name.
  bool IsInlineValue(std::uint32_t index) const {
    const auto* c = std::get_if<ClassObject>(&graph_.objects[index].body);
    return c && c->inlineValue;
  }

  // The holder must be a class or an array: a string has no slots, and array() would be null for
  // it.
  std::vector<Value>& SlotsOf(std::uint32_t index) {
    auto& body = graph_.objects[index].body;
    if (auto* c = std::get_if<ClassObject>(&body)) return c->values;
    return graph_.objects[index].array()->items;
  }

  // An object record (class, string or array) whose type byte was just read, with everything that
  // follows it. Returns its index, or nothing when the byte names no object record.
  std::optional<std::uint32_t> ReadObjectRecord(std::uint8_t type, std::size_t at, bool inlineValue, std::size_t depth) {
    // The empty result leaves the wording of the error to the caller, which knows whether the
    // record stood at the top level or in a slot.
    switch (type) {
      case record::kClassWithMembersAndTypes:
      case record::kSystemClassWithMembersAndTypes:
      case record::kClassWithId: return ReadClass(type, at, inlineValue, depth);
      case record::kClassWithMembers:
      case record::kSystemClassWithMembers:
        ByteReader::FailAt(at, "class records without member types are not supported");
      case record::kBinaryObjectString: {
        // The id precedes the text in the stream. Reading it in its own statement fixes that
        // order, which function arguments would not.
        const std::int32_t id = ReadObjectId();
        return AddObject(id, at, StringObject{in_.Lps()});
      }
      case record::kArraySinglePrimitive:
      case record::kArraySingleObject:
      case record::kArraySingleString:
      case record::kBinaryArray: return ReadArray(type, at, depth);
      case record::kMethodCall:
      case record::kMethodReturn: ByteReader::FailAt(at, "remoting messages are not object graphs");
      default: return std::nullopt;
    }
  }

  std::uint32_t ReadClass(std::uint8_t type, std::size_t at, bool inlineValue, std::size_t depth) {
    const std::int32_t id = ReadObjectId();
    std::shared_ptr<const ClassInfo> info;
    if (type == record::kClassWithId) {
      const std::size_t metaAt = in_.Offset();
      const std::int32_t metadataId = in_.I32();
      // The id may name any class object met so far, including one that itself borrowed its
      // metadata or one that is still being filled, because info is set before the object is
      // added.
      auto found = objectsById_.Find(metadataId);
      const auto* earlier = found ? std::get_if<ClassObject>(&graph_.objects[*found].body) : nullptr;
      if (!earlier) {
        ByteReader::FailAt(metaAt, "metadata id " + std::to_string(metadataId) + " names no earlier class record");
      }
      info = earlier->info;
    } else {
      auto c = std::make_shared<ClassInfo>();
      c->name = in_.Lps();
      // Each member takes at least a name length byte and a type byte.
      const std::int32_t count = ReadCount("member count", 2);
      c->members.resize(static_cast<std::size_t>(count));
      // The stream groups these by kind, not by member: for two members it holds name, name, type,
      // type, info, info. Merging the three loops would read the wrong bytes.
      for (auto& m : c->members) m.name = in_.Lps();
      for (auto& m : c->members) m.type.kind = ReadBinaryType();
      for (auto& m : c->members) ReadTypeInfo(m.type);
      // The library id comes after all the member type details.
      if (type == record::kClassWithMembersAndTypes) c->library = LibraryName();
      info = std::move(c);
    }
    ClassObject object;
    object.info = info;
    object.inlineValue = inlineValue;
    object.values.reserve(info->members.size());
    // Added before its members are read, so nested records get later indices and can already find
    // this id. The local info keeps the member list alive for the loop below.
    const std::uint32_t index = AddObject(id, at, std::move(object));
    for (const MemberInfo& m : info->members) ReadSlots(index, 1, m.type, /*inArray=*/false, depth);
    return index;
  }

  std::uint32_t ReadArray(std::uint8_t type, std::size_t at, std::size_t depth) {
    const std::int32_t id = ReadObjectId();
    ArrayObject array;
    if (type == record::kBinaryArray) {
      ReadBinaryArrayHeader(array);
    } else {
      // No minimum size per item here, since a null run can stand for many items in a few bytes.
      // Primitive arrays get their own size check below.
      array.lengths = {ReadCount("array length", 0)};
      if (type == record::kArraySinglePrimitive) array.itemType = MemberType::OfPrimitive(ReadPrimitiveCode());
      if (type == record::kArraySingleObject) array.itemType = MemberType::OfObject();
      if (type == record::kArraySingleString) array.itemType = MemberType::OfString();
    }
    const std::uint64_t count = ItemCount(array.lengths);
    if (array.itemType.kind == BinaryType::Primitive) {
      // Raw values: at least one byte each, and exactly FixedSize for most types.
      const std::uint64_t need = count * std::max<std::size_t>(1, FixedSize(array.itemType.primitive));
      if (need > in_.Remaining()) {
        in_.Fail("array of " + std::to_string(count) + " values needs " + std::to_string(need) + " bytes, " +
                 std::to_string(in_.Remaining()) + " remain");
      }
    }
    if (array.itemType.kind == BinaryType::Primitive) {
      // Raw values refer to nothing, so they are read before the array joins the graph.
      ReadPrimitiveItems(array, static_cast<std::size_t>(count));
      return AddObject(id, at, std::move(array));
    }
    // Capped by the bytes left: a declared length of two billion in a stream with 100 bytes
    // remaining reserves at most 100 slots. Null runs can still grow the vector past that.
    array.items.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, in_.Remaining())));
    // Copied before array is moved into the graph, as ReadSlots needs the type afterwards.
    const MemberType itemType = array.itemType;
    const std::uint32_t index = AddObject(id, at, std::move(array));
    ReadSlots(index, static_cast<std::size_t>(count), itemType, /*inArray=*/true, depth);
    return index;
  }

  void ReadPrimitiveItems(ArrayObject& array, std::size_t count) {
    // The column must have the declared type before the loop, because Append refuses values of
    // another type.
    array.primitives = PrimitiveItems(array.itemType.primitive);
    array.primitives.reserve(count);  // the length was checked against the bytes that remain
    for (std::size_t i = 0; i < count; ++i) array.primitives.Append(ReadPrimitive(in_, array.itemType.primitive));
  }

  void ReadBinaryArrayHeader(ArrayObject& array) {
    const std::size_t shapeAt = in_.Offset();
    const std::uint8_t shape = in_.U8();
    if (shape > 5) ByteReader::FailAt(shapeAt, "invalid array type " + std::to_string(shape));
    // Codes 3 to 5 repeat shapes 0 to 2 with lower bounds added: 4 has bounds and 4 % 3 = 1, which
    // is Jagged.
    const bool withBounds = shape >= 3;
    array.shape = static_cast<ArrayShape>(shape % 3);
    const std::size_t rankAt = in_.Offset();
    // Each dimension brings a four-byte length, hence the minimum of 4.
    const std::int32_t rank = ReadCount("rank", 4);
    if (rank < 1 || (array.shape != ArrayShape::Rectangular && rank != 1)) {
      ByteReader::FailAt(rankAt, "rank " + std::to_string(rank) + " does not fit the array type");
    }
    for (std::int32_t i = 0; i < rank; ++i) array.lengths.push_back(ReadCount("array length", 0));
    // The cap in ItemCount lies one above this limit, so a saturated product is refused too:
    // {65536, 32768} is exactly 2^31 and fails.
    if (ItemCount(array.lengths) > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      ByteReader::FailAt(rankAt, "array has more than 2^31-1 items");
    }
    if (withBounds) {
      bool any = false;
      for (std::int32_t i = 0; i < rank; ++i) {
        array.lowerBounds.push_back(in_.I32());
        any = any || array.lowerBounds.back() != 0;
      }
      // Keeps the rule that lowerBounds is empty when every bound is 0, so both ways of writing
      // such an array give the same graph.
      if (!any) array.lowerBounds.clear();
    }
    array.itemType.kind = ReadBinaryType();
    ReadTypeInfo(array.itemType);
  }

  // Reads `count` slots of one declared type into the holder's values or items.
  void ReadSlots(std::uint32_t holder, std::size_t count, const MemberType& type, bool inArray, std::size_t depth) {
    // Counts slots, not records: a library record fills none and a null run fills several. Every
    // other branch fills exactly one.
    std::size_t filled = 0;
    while (filled < count) {
      // Raw values have no record byte in front. Class members come through here; primitive arrays
      // are read by ReadPrimitiveItems instead.
      if (type.kind == BinaryType::Primitive) {
        Primitive p = ReadPrimitive(in_, type.primitive);
        SlotsOf(holder).emplace_back(std::move(p));
        ++filled;
        continue;
      }
      std::size_t at = in_.Offset();
      std::uint8_t rt = in_.U8();
      // Library records may stand before the one that fills the slot, so offset and type are taken
      // again after each.
      while (rt == record::kBinaryLibrary) {
        ReadLibrary();
        at = in_.Offset();
        rt = in_.U8();
      }
      switch (rt) {
        case record::kObjectNull:
          SlotsOf(holder).emplace_back(Null{});
          ++filled;
          break;
        case record::kObjectNullMultiple256:
        case record::kObjectNullMultiple: {
          if (!inArray) ByteReader::FailAt(at, "a null run outside an array");
          // A negative 32-bit count becomes a huge unsigned one, -1 being 4294967295, and fails
          // the range test below.
          const std::size_t n = rt == record::kObjectNullMultiple256 ? in_.U8() : static_cast<std::uint32_t>(in_.I32());
          if (n < 1 || n > count - filled) {
            ByteReader::FailAt(at, "null run of " + std::to_string(n) + " items where " +
                                       std::to_string(count - filled) + " remain");
          }
          // The budget covers the whole stream, not one array, because a few bytes can demand many
          // Values. The running total never exceeds the limit, so the subtraction cannot wrap:
          // with a limit of 100 and 90 used, a run of 20 is refused because 10 remain.
          if (n > options_.maxNullRunItems - nullRunItems_) {
            ByteReader::FailAt(at, "null runs stand for more than " + std::to_string(options_.maxNullRunItems) + " items");
          }
          nullRunItems_ += n;
          auto& slots = SlotsOf(holder);
          slots.insert(slots.end(), n, Value{Null{}});
          filled += n;
          break;
        }
        case record::kMemberReference: {
          const std::int32_t id = in_.I32();
          if (id <= 0) ByteReader::FailAt(at, "reference to id " + std::to_string(id) + ", which is not positive");
          auto& slots = SlotsOf(holder);
          // slots.size() is the position the Null placeholder takes on the next line, so this must
          // come first.
          pending_.push_back({holder, slots.size(), id, at, type});
          slots.emplace_back(Null{});
          ++filled;
          break;
        }
        case record::kMemberPrimitiveTyped: {
          if (type.kind != BinaryType::Object && type.kind != BinaryType::SystemClass && type.kind != BinaryType::Class) {
            ByteReader::FailAt(at, "a typed primitive in a slot that cannot hold one");
          }
          const PrimitiveType pt = ReadPrimitiveCode();
          Primitive p = ReadPrimitive(in_, pt);
          SlotsOf(holder).emplace_back(std::move(p));
          ++filled;
          break;
        }
        default: {
          // Bounds the recursion through ReadObjectRecord. Top-level records have depth 0, so with
          // a limit of 1 a record in their slots is accepted and one nested inside that is
          // refused.
          if (depth + 1 > options_.maxNesting) {
            ByteReader::FailAt(at, "values nested more than " + std::to_string(options_.maxNesting) + " deep");
          }
          const std::size_t slot = SlotsOf(holder).size();
          // The slot is claimed first and filled by position once the nested record is complete,
          // which keeps slot order equal to stream order.
          SlotsOf(holder).emplace_back(Null{});
          auto index = ReadObjectRecord(rt, at, /*inlineValue=*/true, depth + 1);
          if (!index) ByteReader::FailAt(at, "record type " + Hex(rt) + " cannot fill a slot");
          // Checked after reading because the test needs the finished object; a non-null result is
          // the error text.
          if (const char* refusal = SlotRefusal(type, graph_.objects[*index])) ByteReader::FailAt(at, refusal);
          SlotsOf(holder)[slot] = ObjectRef{*index};
          ++filled;
          break;
        }
      }
    }
  }

  // References may point forwards, so they are bound once every record is read.
  void ResolveReferences() {
    for (const PendingReference& r : pending_) {
      auto found = objectsById_.Find(r.id);
      if (!found) ByteReader::FailAt(r.offset, "reference to undefined object id " + std::to_string(r.id));
      // An inline value belongs to the one slot it was written in, so it cannot be shared through
      // a reference.
      if (IsInlineValue(*found)) {
        ByteReader::FailAt(r.offset, "reference to object id " + std::to_string(r.id) + ", a value written inline");
      }
      if (const char* refusal = SlotRefusal(r.expected, graph_.objects[*found])) ByteReader::FailAt(r.offset, refusal);
      // Replaces the Null that ReadSlots left in this slot.
      SlotsOf(r.holder)[r.slot] = ObjectRef{*found};
    }
  }

  ByteReader in_;
  DecodeOptions options_;
  Graph graph_;
  IdIndex objectsById_;
  std::unordered_map<std::int32_t, std::string> libraries_;
  std::vector<PendingReference> pending_;
  std::size_t nullRunItems_ = 0;
};

}  // namespace

Result<Graph> Decode(std::string_view bytes, const DecodeOptions& options) {
  try {
    return StreamReader(bytes, options).Run();
  } catch (const WireError& e) {
    return Error{e.offset(), e.what()};
  } catch (const std::bad_alloc&) {
    // An allocation failure belongs to no place in the stream, so the offset is 0.
    return Error{0, "out of memory"};
  }
}

}  // namespace engine::nrbf
