/*
 * Turns an object graph into one byte string in a single pass. The root is queued first; writing a
 * class or array goes slot by slot, and a slot that refers to a not yet seen class or array writes
 * a reference and queues the target for its own record. Strings and inline values are written in
 * place instead. Ids, known libraries, known class layouts and a count of pending nulls are shared
 * by all steps, so the order of lookups and library records decides the numbers in the output.
 * Pending nulls have to be flushed before other bytes go out, and an inconsistency ends the run
 * with a WireError that Encode turns into an Error.
 */
#include "engine/nrbf/Writer.h"

#include <deque>
#include <limits>
#include <new>
#include <optional>
#include <unordered_map>

#include "engine/nrbf/Records.h"
#include "engine/nrbf/Wire.h"

namespace engine::nrbf {
namespace {

constexpr std::int64_t kMaxId = std::numeric_limits<std::int32_t>::max();

// Says whether a null may join a run: only SingleArrayItem lets WriteSlot count it, the other two
// write it at once.
enum class SlotContext { Member, SingleArrayItem, OtherArrayItem };

// Good for one Run, which moves the output away. It keeps a reference to the graph and pointers to
// names and ClassInfo objects inside it, so the graph must outlive the writer and stay unchanged
// meanwhile.
class StreamWriter {
 public:
  explicit StreamWriter(const Graph& graph) : graph_(graph), ids_(graph.objects.size(), 0) {}

  std::string Run() {
    const std::uint32_t root = graph_.root;
    if (root >= graph_.objects.size()) Fail("root index out of range");
    // An inline value is written inside its holder under a negative id, so it cannot be the target
    // the header names.
    if (const auto* c = std::get_if<ClassObject>(&graph_.objects[root].body); c && c->inlineValue) {
      Fail("the root cannot be an inline value");
    }
    // The first lookup of the run, so the root gets id 1. It must precede the header, which stores
    // that id.
    const std::int32_t rootId = LookUp(root).id;
    out_.U8(record::kStreamHeader);
    out_.I32(rootId);
    out_.I32(-1);  // no headers
    out_.I32(1);
    out_.I32(0);
    queue_.push_back(root);
    // Writing an object may append more indexes. The loop still ends on cyclic graphs, because an
    // index is queued only when it first receives its id.
    while (!queue_.empty()) {
      const std::uint32_t next = queue_.front();
      queue_.pop_front();
      WriteTopLevel(next);
    }
    out_.U8(record::kMessageEnd);
    return out_.Take();
  }

 private:
  struct Lookup {
    std::int32_t id;
    bool isNew;
  };
  struct Layout {
    const ClassInfo* info;
    std::int32_t id;
  };

  [[noreturn]] void Fail(const std::string& message) const { throw WireError(out_.Size(), message); }

  std::int32_t TakeId() {
    // The counter is 64 bits wide, so it can step past the last valid id and be caught here
    // instead of overflowing.
    if (nextId_ > kMaxId) Fail("more than 2^31-1 ids");
    return static_cast<std::int32_t>(nextId_++);
  }

  // The .NET writer's identity lookup: it advances the counter on every lookup, found or new,
  // except when the object is the very one looked up last.
  Lookup LookUp(std::uint32_t index) {
    // For the lookups A, A, B, A from a counter at 1: A gets 1, the repeat costs nothing, B gets
    // 2, and the last A returns 1 but uses up 3, so the next new object gets 4.
    if (previous_ == index) return {ids_[index], false};
    const std::int32_t id = TakeId();
    previous_ = index;
    // The number just taken is dropped, which leaves a gap in the ids.
    if (ids_[index] != 0) return {ids_[index], false};
    ids_[index] = id;
    return {id, true};
  }

  // Writes a library record the first time a name is met. The shortcut compares addresses, which
  // works because the names passed in live in the graph.
  void EnsureLibrary(const std::string& name) {
    // Most calls repeat the previous one's name (one class after another); skip the hashing.
    if (name.empty() || &name == lastLibrary_) return;
    if (libraries_.count(name)) {
      lastLibrary_ = &name;
      return;
    }
    // Nulls counted so far stand for array items before this point, so their run has to come
    // before the library record.
    FlushNulls();
    const std::int32_t id = TakeId();
    previous_.reset();  // the writer looked up a fresh name string, which matches no object
    libraries_.emplace(name, id);
    out_.U8(record::kBinaryLibrary);
    out_.I32(id);
    WriteString(name);
  }

  void WriteString(const std::string& text) {
    // The length prefix holds at most 2^31-1, and the size must be checked before it is narrowed
    // to 32 bits.
    if (text.size() > static_cast<std::size_t>(kMaxId)) Fail("string longer than 2^31-1 bytes");
    out_.Lps(text);
  }

  const Object& At(const ObjectRef& ref) const {
    if (ref.index >= graph_.objects.size()) Fail("object index out of range");
    return graph_.objects[ref.index];
  }

  static const std::string& ArrayLibrary(const ArrayObject& a) { return a.itemType.library; }

  // The library the .NET writer registers for a member before the class record: that of the
  // value's own type, or of the declared type when the value is null.
  const std::string& ValueLibrary(const Value& value, const MemberType& declared) const {
    // Static because the function returns a reference. The empty name stands for no library, and
    // EnsureLibrary ignores it.
    static const std::string kSystem;
    if (std::holds_alternative<Null>(value)) return declared.library;
    const auto* ref = std::get_if<ObjectRef>(&value);
    if (!ref) return kSystem;
    const Object& o = At(*ref);
    // Missing metadata is passed over here; WriteClass fails on it when the object itself is
    // written.
    if (const auto* c = std::get_if<ClassObject>(&o.body)) return c->info ? c->info->library : kSystem;
    if (const ArrayObject* a = o.array()) return ArrayLibrary(*a);
    return kSystem;
  }

  void CheckType(const MemberType& t) const {
    // The graph's enums may hold any number, so kinds and primitive codes are checked before they
    // are written as bytes.
    if (static_cast<std::uint8_t>(t.kind) > 7) Fail("invalid binary type");
    if ((t.kind == BinaryType::Primitive || t.kind == BinaryType::PrimitiveArray) &&
        !PrimitiveTypeFromCode(static_cast<std::uint8_t>(t.primitive))) {
      Fail("invalid primitive type");
    }
    // Without this, WriteTypeInfo would look up an empty name in libraries_, and at() would throw
    // an exception that Encode does not catch.
    if (t.kind == BinaryType::Class && t.library.empty()) Fail("class type " + t.typeName + " without a library");
    // Only Class type info carries a library id, so a library on another kind would be registered
    // with nothing in the type info pointing to it.
    if (t.kind != BinaryType::Class && !t.library.empty()) Fail("library given for a type other than Class");
  }

  // Writes what follows the kind byte. String, Object, StringArray and ObjectArray need nothing
  // more.
  void WriteTypeInfo(const MemberType& t) {
    switch (t.kind) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: out_.U8(static_cast<std::uint8_t>(t.primitive)); break;
      case BinaryType::SystemClass: WriteString(t.typeName); break;
      case BinaryType::Class:
        WriteString(t.typeName);
        // The library must already be registered, so callers run EnsureLibrary on the type before
        // they start the record.
        out_.I32(libraries_.at(t.library));
        break;
      default: break;
    }
  }

  void WriteTopLevel(std::uint32_t index) {
    const Object& o = graph_.objects[index];
    const std::int32_t id = ids_[index];
    // Only a root string gets here, since WriteSlot writes other strings in place and never queues
    // them.
    if (const auto* s = std::get_if<StringObject>(&o.body)) {
      out_.U8(record::kBinaryObjectString);
      out_.I32(id);
      WriteString(s->value);
    } else if (const auto* c = std::get_if<ClassObject>(&o.body)) {
      WriteClass(*c, id, 0);
    } else {
      WriteArray(*o.array(), id);
    }
  }

  // Serves both top-level objects (positive id, depth 0) and inline values (negative id, depth of
  // nesting). Library records cannot stand inside the class record's header, so they are all
  // written before it.
  void WriteClass(const ClassObject& c, std::int32_t id, std::size_t depth) {
    if (!c.info) Fail("class object without class metadata");
    const ClassInfo& info = *c.info;
    // Checked before the loops below index values by member position.
    if (c.values.size() != info.members.size()) Fail("class " + info.name + ": values do not match its members");
    EnsureLibrary(info.library);
    for (std::size_t i = 0; i < info.members.size(); ++i) {
      const MemberType& t = info.members[i].type;
      CheckType(t);
      // Libraries of the actual values come first, those of the declared types after. Both loops
      // take ids from the shared counter, so swapping them would change the output. Primitive and
      // String members have no library to register.
      if (t.kind != BinaryType::Primitive && t.kind != BinaryType::String) EnsureLibrary(ValueLibrary(c.values[i], t));
    }
    for (const MemberInfo& m : info.members) EnsureLibrary(m.type.library);
    // When this is an inline item of an array, the nulls before it must be written ahead of its
    // record.
    FlushNulls();

    // Quick path for a ClassInfo object already tied to a written layout; it skips comparing
    // members.
    if (auto known = metadataIds_.find(&info); known != metadataIds_.end()) {
      WriteClassWithId(id, known->second);
      return WriteMembers(c, depth);
    }
    auto layout = layouts_.find(info.name);
    // Keyed by name like the .NET writer's table, but the library has to match as well, or a
    // reader would take the class for the other library's class of the same name.
    if (layout != layouts_.end() && (layout->second.info == &info || *layout->second.info == info)) {
      // Remembers this equal but separate ClassInfo, so its next object takes the quick path.
      metadataIds_.emplace(&info, layout->second.id);
      WriteClassWithId(id, layout->second.id);
    } else {
      if (info.members.size() > static_cast<std::size_t>(kMaxId)) Fail("too many members");
      out_.U8(info.library.empty() ? record::kSystemClassWithMembersAndTypes : record::kClassWithMembersAndTypes);
      out_.I32(id);
      WriteString(info.name);
      out_.I32(static_cast<std::int32_t>(info.members.size()));
      // The record stores its members by column: all names, then all kinds, then the extra type
      // info. Merging the loops would break the format.
      for (const MemberInfo& m : info.members) WriteString(m.name);
      for (const MemberInfo& m : info.members) out_.U8(static_cast<std::uint8_t>(m.type.kind));
      for (const MemberInfo& m : info.members) WriteTypeInfo(m.type);
      if (!info.library.empty()) out_.I32(libraries_.at(info.library));
      // A name already taken keeps its first layout. If class P of library A came first, a P of
      // library B never enters the tables and gets a full record each time.
      if (layout == layouts_.end()) {
        // The id is negative when the class first appeared as an inline value, and later
        // ClassWithId records then refer to that negative id.
        layouts_.emplace(info.name, Layout{&info, id});
        metadataIds_.emplace(&info, id);
      }
    }
    WriteMembers(c, depth);
  }

  void WriteClassWithId(std::int32_t id, std::int32_t metadataId) {
    out_.U8(record::kClassWithId);
    out_.I32(id);
    out_.I32(metadataId);
  }

  // Values go out in member order without names, so the reader depends on the layout written or
  // referred to just before.
  void WriteMembers(const ClassObject& c, std::size_t depth) {
    const auto& members = c.info->members;
    for (std::size_t i = 0; i < members.size(); ++i) WriteSlot(members[i].type, c.values[i], SlotContext::Member, depth);
  }

  void WriteArray(const ArrayObject& a, std::int32_t id) {
    CheckType(a.itemType);
    if (a.lengths.empty()) Fail("array without dimensions");
    if (a.shape != ArrayShape::Rectangular && a.lengths.size() != 1) Fail("single and jagged arrays have one dimension");
    if (!a.lowerBounds.empty() && a.lowerBounds.size() != a.lengths.size()) Fail("lower bounds do not match the rank");
    // A zero length anywhere makes the array empty whatever the others say, as the reader counts.
    bool empty = false;
    for (std::int32_t n : a.lengths) {
      if (n < 0) Fail("negative array length");
      empty = empty || n == 0;
    }
    // The product is tested after each factor. Both factors stay below 2^31, so 64 bits cannot
    // overflow: 65536 by 65536 gives 2^32 and fails. With a zero length the count stays 0 and
    // large other lengths do no harm.
    std::uint64_t count = empty ? 0 : 1;
    for (std::int32_t n : a.lengths) {
      if (empty) break;
      count *= static_cast<std::uint64_t>(n);
      if (count > static_cast<std::uint64_t>(kMaxId)) Fail("array has more than 2^31-1 items");
    }
    const bool primitive = a.itemType.kind == BinaryType::Primitive;
    // Primitive arrays keep their items in primitives and the others in items; the filled one must
    // suit the item type, so at most one of the two writing loops below has work.
    if (primitive && !a.items.empty()) Fail("a primitive array holds a null or a value outside its compact items");
    if (!primitive && !a.primitives.empty()) Fail("an array of objects holds compact primitive items");
    if (primitive && !a.primitives.empty() && a.primitives.type() != a.itemType.primitive) {
      Fail("primitive value does not match its declared type");
    }
    if (count != (primitive ? a.primitives.size() : a.items.size())) Fail("array items do not match its lengths");
    bool offset = false;
    // Lower bounds that are all 0 count as absent, so such an array is written in the form without
    // bounds.
    for (std::int32_t b : a.lowerBounds) offset = offset || b != 0;

    EnsureLibrary(ArrayLibrary(a));
    FlushNulls();
    // The short array records have no place for a lower bound, so a single array with an offset
    // falls through to BinaryArray.
    const bool single = a.shape == ArrayShape::Single && !offset;
    if (single && a.itemType.kind == BinaryType::Primitive) {
      out_.U8(record::kArraySinglePrimitive);
      out_.I32(id);
      out_.I32(a.lengths[0]);
      out_.U8(static_cast<std::uint8_t>(a.itemType.primitive));
    } else if (single && (a.itemType.kind == BinaryType::String || a.itemType.kind == BinaryType::Object)) {
      out_.U8(a.itemType.kind == BinaryType::String ? record::kArraySingleString : record::kArraySingleObject);
      out_.I32(id);
      out_.I32(a.lengths[0]);
    } else {
      out_.U8(record::kBinaryArray);
      out_.I32(id);
      // The variants with lower bounds are numbered 3 above the plain ones, which tells the reader
      // that bounds follow the lengths.
      out_.U8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(a.shape) + (offset ? 3 : 0)));
      out_.I32(static_cast<std::int32_t>(a.lengths.size()));
      for (std::int32_t n : a.lengths) out_.I32(n);
      if (offset) {
        for (std::int32_t b : a.lowerBounds) out_.I32(b);
      }
      out_.U8(static_cast<std::uint8_t>(a.itemType.kind));
      WriteTypeInfo(a.itemType);
    }
    // Only single arrays collect nulls into runs; the .NET writer writes the others one by one.
    const SlotContext context = a.shape == ArrayShape::Single ? SlotContext::SingleArrayItem : SlotContext::OtherArrayItem;
    for (std::size_t i = 0; i < a.primitives.size(); ++i) WritePrimitive(out_, a.primitives.At(i));
    for (const Value& item : a.items) WriteSlot(a.itemType, item, context, 0);
    // Nulls at the end of the array have no later item to flush them; left pending, they would
    // land in the next record.
    FlushNulls();
  }

  // Writes one member or array item. Each path that emits bytes flushes the pending nulls first,
  // so items keep their order.
  void WriteSlot(const MemberType& type, const Value& value, SlotContext context, std::size_t depth) {
    if (std::holds_alternative<Null>(value)) {
      if (type.kind == BinaryType::Primitive) Fail("null in a primitive slot");
      if (context == SlotContext::SingleArrayItem) {
        // Only counted: three nulls in a row become one run when the next item or the end of the
        // array flushes them.
        ++pendingNulls_;
      } else {
        FlushNulls();
        out_.U8(record::kObjectNull);
      }
      return;
    }
    if (const auto* p = std::get_if<Primitive>(&value)) {
      FlushNulls();
      if (type.kind == BinaryType::Primitive) {
        // The declared type is already in the class or array record, so the bare value follows and
        // has to match it.
        if (p->type() != type.primitive) Fail("primitive value does not match its declared type");
      } else if (type.kind == BinaryType::Object || type.kind == BinaryType::SystemClass || type.kind == BinaryType::Class) {
        // The slot's declaration does not tell the primitive type, so the value carries its own
        // type byte.
        out_.U8(record::kMemberPrimitiveTyped);
        out_.U8(static_cast<std::uint8_t>(p->type()));
      } else {
        Fail("primitive value in a slot that cannot hold one");
      }
      WritePrimitive(out_, *p);
      return;
    }
    const ObjectRef ref = std::get<ObjectRef>(value);
    const Object& target = At(ref);
    // Also covers a reference in a primitive slot, which SlotRefusal always refuses.
    if (const char* refusal = SlotRefusal(type, target)) Fail(refusal);
    if (const auto* s = std::get_if<StringObject>(&target.body)) {
      const Lookup l = LookUp(ref.index);
      FlushNulls();
      // The first use carries the text in place and later uses refer to its id, so a string is
      // never queued.
      if (l.isNew) {
        out_.U8(record::kBinaryObjectString);
        out_.I32(l.id);
        WriteString(s->value);
      } else {
        out_.U8(record::kMemberReference);
        out_.I32(l.id);
      }
      return;
    }
    if (const auto* c = std::get_if<ClassObject>(&target.body); c && c->inlineValue) {
      // Nesting past the limit also catches a value that contains itself.
      if (depth + 1 > kDefaultMaxNesting) Fail("values nested too deeply, or a value contains itself");
      // The library takes its id before the value does: with the counter at 7, a new library gets
      // 7 and the value gets -8. WriteClass then finds the library known.
      if (c->info) EnsureLibrary(c->info->library);
      // No LookUp here: an inline value is written in full at each place that refers to it, and
      // the last looked-up object stays remembered.
      const std::int32_t id = -TakeId();
      WriteClass(*c, id, depth + 1);
      return;
    }
    const Lookup l = LookUp(ref.index);
    // The reference may precede the object's record; queueing only new ones gives each object a
    // single record.
    if (l.isNew) queue_.push_back(ref.index);
    FlushNulls();
    out_.U8(record::kMemberReference);
    out_.I32(l.id);
  }

  // The .NET writer's null runs: 1 -> ObjectNull, 2-255 -> ObjectNullMultiple256, more -> ObjectNullMultiple.
  void FlushNulls() {
    const std::uint32_t n = pendingNulls_;
    if (n == 0) return;
    pendingNulls_ = 0;
    // 255 nulls still fit the one-byte count (0D FF), while 256 need the four-byte form (0E 00 01
    // 00 00). The cast to a signed count holds because WriteArray limits an array to 2^31-1 items.
    if (n == 1) {
      out_.U8(record::kObjectNull);
    } else if (n < 256) {
      out_.U8(record::kObjectNullMultiple256);
      out_.U8(static_cast<std::uint8_t>(n));
    } else {
      out_.U8(record::kObjectNullMultiple);
      out_.I32(static_cast<std::int32_t>(n));
    }
  }

  const Graph& graph_;
  ByteWriter out_;
  std::int64_t nextId_ = 1;
  // The object looked up last; empty at the start and after a library record, so the next lookup
  // then advances the counter.
  std::optional<std::uint32_t> previous_;
  std::vector<std::int32_t> ids_;  // per object; 0 until it has one
  // Library name to id, with ids drawn from the same counter as objects.
  std::unordered_map<std::string, std::int32_t> libraries_;
  const std::string* lastLibrary_ = nullptr;  // a name known to be in libraries_
  // The first class record written under each class name.
  std::unordered_map<std::string, Layout> layouts_;
  // Metadata that can be reused by ClassWithId, by the ClassInfo object; saves comparing names.
  std::unordered_map<const ClassInfo*, std::int32_t> metadataIds_;
  // Objects that have an id but no record yet, in the order they were first referred to.
  std::deque<std::uint32_t> queue_;
  // Nulls of the current single array that are counted but not yet written.
  std::uint32_t pendingNulls_ = 0;
};

}  // namespace

// On failure the partial output is dropped, and the offset tells how many bytes had been written
// by then. Running out of memory has no such position and reports 0.
Result<std::string> Encode(const Graph& graph) {
  try {
    return StreamWriter(graph).Run();
  } catch (const WireError& e) {
    return Error{e.offset(), e.what()};
  } catch (const std::bad_alloc&) {
    return Error{0, "out of memory"};
  }
}

}  // namespace engine::nrbf
