/*
 * Builds an object graph by recursive random choices, all drawn from one generator started with
 * the seed. Maker first fixes a set of class layouts, then creates a root object, and ValueFor
 * fills each member or item by calling back into the methods that make classes, arrays and
 * strings. Class objects and strings already made are kept in lists, so later slots can point to
 * them again. The depth passed down through the calls is what ends the recursion.
 */
#include "RandomGraph.h"

#include <bit>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace engine::nrbf;

// RandomPrimitive has a case for each of these 15 types, and AnyPrimitiveType draws an index below
// 15, so the three have to change together.
constexpr PrimitiveType kPrimitiveTypes[] = {
    PrimitiveType::Boolean, PrimitiveType::Byte,     PrimitiveType::Char,     PrimitiveType::Decimal,
    PrimitiveType::Double,  PrimitiveType::Int16,    PrimitiveType::Int32,    PrimitiveType::Int64,
    PrimitiveType::SByte,   PrimitiveType::Single,   PrimitiveType::TimeSpan, PrimitiveType::DateTime,
    PrimitiveType::UInt16,  PrimitiveType::UInt32,   PrimitiveType::UInt64,
};

// Meant for a single graph: Make moves the result out and leaves the lists filled. Adding,
// removing or reordering a draw changes the graph that a given seed yields.
class Maker {
 public:
  explicit Maker(std::uint32_t seed) : rng_(seed) {}

  Graph Make() {
    // The layouts must exist before the first object, because NewClass picks one by a remainder of
    // their number, which can't be zero.
    for (int i = 0; i < 6; ++i) layouts_.push_back(RandomLayout(i));
    // No object exists yet, so this first call can't reuse one and always makes a new class object
    // as the root.
    g_.root = Reference(0).index;
    return std::move(g_);
  }

 private:
  std::uint64_t Bits() { return (static_cast<std::uint64_t>(rng_()) << 32) | rng_(); }
  // Gives 0 to n - 1; n must not be 0.
  std::uint32_t Below(std::uint32_t n) { return rng_() % n; }
  bool OneIn(std::uint32_t n) { return Below(n) == 0; }

  std::string Text() {
    static const char* const kTexts[] = {"", "a", "grey1", "\xC3\xA9t\xC3\xA9"};
    // Lengths run from 130 to 329. A length prefix carries seven bits per byte, so anything above
    // 127 needs the second byte.
    if (OneIn(5)) return std::string(130 + Below(200), 'n');  // two length-prefix bytes
    return kTexts[Below(4)];
  }

  Primitive RandomPrimitive(PrimitiveType t) {
    // Drawn for every type, even those that don't use it.
    const std::uint64_t b = Bits();
    switch (t) {
      case PrimitiveType::Boolean: return Primitive(OneIn(2));
      case PrimitiveType::Byte: return Primitive(static_cast<std::uint8_t>(b));
      case PrimitiveType::Char: {
        // Includes both ends of the surrogate range, each without its partner, and the zero
        // character.
        static const char16_t kChars[] = {u'a', u'\u00E9', u'\u20AC', 0xD800, 0xDFFF, 0};
        return Primitive(kChars[Below(6)]);
      }
      case PrimitiveType::Decimal: return Primitive(Decimal{OneIn(2) ? "-1.5" : "79228162514264337593543950335"});
      // One time in four a NaN with extra bits set, which a copy through ordinary arithmetic or
      // text could lose. Otherwise any bit pattern at all.
      case PrimitiveType::Double: return Primitive(std::bit_cast<double>(OneIn(4) ? 0x7FF8000000000123ull : b));
      case PrimitiveType::Int16: return Primitive(static_cast<std::int16_t>(b));
      case PrimitiveType::Int32: return Primitive(static_cast<std::int32_t>(b));
      case PrimitiveType::Int64: return Primitive(static_cast<std::int64_t>(b));
      case PrimitiveType::SByte: return Primitive(static_cast<std::int8_t>(b));
      // 0x80000000 is -0.0, which compares equal to 0.0 and differs only in its sign bit.
      case PrimitiveType::Single: return Primitive(std::bit_cast<float>(OneIn(4) ? 0x80000000u : static_cast<std::uint32_t>(b)));
      case PrimitiveType::TimeSpan: return Primitive(TimeSpan{static_cast<std::int64_t>(b)});
      case PrimitiveType::DateTime: return Primitive(DateTime{b});
      case PrimitiveType::UInt16: return Primitive(static_cast<std::uint16_t>(b));
      case PrimitiveType::UInt32: return Primitive(static_cast<std::uint32_t>(b));
      case PrimitiveType::UInt64: return Primitive(b);
    }
    return Primitive(false);
  }

  PrimitiveType AnyPrimitiveType() { return kPrimitiveTypes[Below(15)]; }

  MemberType RandomType() {
    // Two of the nine outcomes are primitive, so primitive slots come up twice as often as each
    // other kind.
    switch (Below(9)) {
      case 0:
      case 1: return MemberType::OfPrimitive(AnyPrimitiveType());
      case 2: return MemberType::OfString();
      case 3: return MemberType::OfObject();
      case 4: return MemberType::OfSystemClass("System.Collections.Generic.List`1[[System.Int32, mscorlib]]");
      case 5: return MemberType::OfClass(OneIn(2) ? "Point" : "Node", Library());
      case 6: return MemberType::OfPrimitiveArray(AnyPrimitiveType());
      case 7: return MemberType::OfStringArray();
      default: return MemberType::OfObjectArray();
    }
  }

  std::string Library() { return OneIn(2) ? "Game, Version=1.0.0.0" : "Other, Version=2.0.0.0"; }

  // Layouts 0 and 1 share a name with different members, to exercise ClassWithId keyed by name.
  std::shared_ptr<const ClassInfo> RandomLayout(int i) {
    auto info = std::make_shared<ClassInfo>();
    info->name = i < 2 ? "Shared.Name" : "Type" + std::to_string(i) + "+Nested";
    info->library = OneIn(4) ? "" : Library();
    // From 0 to 5 members, so classes without any occur too.
    const std::uint32_t count = Below(6);
    for (std::uint32_t m = 0; m < count; ++m) info->members.push_back({"m" + std::to_string(m), RandomType()});
    return info;
  }

  ClassObject NewClass(bool inlineValue, int depth) {
    ClassObject c;
    c.info = layouts_[Below(static_cast<std::uint32_t>(layouts_.size()))];
    c.inlineValue = inlineValue;
    // One value for each member, in the layout's order. Going one level deeper here is what brings
    // the recursion closer to its limit.
    for (const MemberInfo& m : c.info->members) c.values.push_back(ValueFor(m.type, depth + 1));
    return c;
  }

  ObjectRef Reference(int depth) {
    // Reuse an existing object now and then: shared objects and cycles.
    if (!references_.empty() && OneIn(3)) return references_[Below(static_cast<std::uint32_t>(references_.size()))];
    // An empty class is added and listed before its members are made, so a member created further
    // down can point back to it and close a cycle.
    ObjectRef r = g_.Add(ClassObject{});
    references_.push_back(r);
    ClassObject c = NewClass(false, depth);
    // Looked up again by index, because making the members may have added objects and moved the
    // storage. A reference taken before NewClass could dangle.
    std::get<ClassObject>(g_.objects[r.index].body) = std::move(c);
    return r;
  }

  ObjectRef String() {
    if (!strings_.empty() && OneIn(3)) return strings_[Below(static_cast<std::uint32_t>(strings_.size()))];
    strings_.push_back(g_.AddString(Text()));
    return strings_.back();
  }

  std::vector<Value> Items(const MemberType& itemType, std::size_t n, int depth) {
    std::vector<Value> items;
    for (std::size_t i = 0; i < n; ++i) items.push_back(ValueFor(itemType, depth + 1));
    // Primitive items are excluded because Array reads each of them as a Primitive, and a null
    // would throw there.
    if (itemType.kind != BinaryType::Primitive && OneIn(2)) {
      // Either 2 to 4 nulls or 254 to 258. The long range lies on both sides of 255, the largest
      // count a one-byte run can hold.
      const std::size_t run = OneIn(2) ? 2 + Below(3) : 254 + Below(5);
      items.insert(items.begin() + static_cast<std::ptrdiff_t>(Below(static_cast<std::uint32_t>(items.size() + 1))), run, Null{});
    }
    return items;
  }

  ObjectRef Array(const MemberType& slot, int depth) {
    MemberType itemType;
    if (slot.kind == BinaryType::PrimitiveArray) itemType = MemberType::OfPrimitive(slot.primitive);
    else if (slot.kind == BinaryType::StringArray) itemType = MemberType::OfString();
    else if (slot.kind == BinaryType::ObjectArray) itemType = MemberType::OfObject();
    else itemType = RandomType();
    const bool plain = slot.kind == BinaryType::PrimitiveArray || slot.kind == BinaryType::StringArray ||
                       slot.kind == BinaryType::ObjectArray;
    ObjectRef r = g_.Add(ArrayObject{});
    ArrayObject a;
    a.itemType = itemType;
    // 0 is a single array, 1 jagged, 2 rectangular and 3 a single array with a lower bound. Slots
    // that name a plain array type get 0 only.
    const std::uint32_t shape = plain ? 0 : Below(4);
    if (shape == 2) {
      a.shape = ArrayShape::Rectangular;
      // The first length is 1 to 3 and the second 0 to 2, so a rectangular array may be empty.
      a.lengths = {static_cast<std::int32_t>(1 + Below(3)), static_cast<std::int32_t>(Below(3))};
      a.items = Items(itemType, static_cast<std::size_t>(a.lengths[0] * a.lengths[1]), depth);
      // The item count must equal the product of the lengths. With lengths 2 and 2 and three nulls
      // inserted after the first item, seven items are cut to that item and the nulls.
      a.items.resize(static_cast<std::size_t>(a.lengths[0] * a.lengths[1]));  // drops what a null run added
    } else {
      a.shape = shape == 1 ? ArrayShape::Jagged : ArrayShape::Single;
      a.items = Items(itemType, Below(5), depth);
      // Taken after Items, because a null run may have made the array longer than the number asked
      // for.
      a.lengths = {static_cast<std::int32_t>(a.items.size())};
      if (shape == 3) a.lowerBounds = {OneIn(2) ? -3 : 7};
    }
    // Primitive items live in the typed list and leave items empty. The lengths were set before
    // this, so clearing items doesn't affect them.
    if (itemType.kind == BinaryType::Primitive) {
      a.primitives = PrimitiveItems(itemType.primitive);
      for (const Value& item : a.items) a.primitives.Append(std::get<Primitive>(item));
      a.items.clear();
    }
    *g_.objects[r.index].array() = std::move(a);
    return r;
  }

  Value ValueFor(const MemberType& t, int depth) {
    if (t.kind == BinaryType::Primitive) return RandomPrimitive(t.primitive);
    // Deep down, close the graph: nulls and references to what already exists.
    if (depth > 6 || OneIn(6)) return Null{};
    switch (t.kind) {
      case BinaryType::String: return String();
      case BinaryType::PrimitiveArray:
      case BinaryType::StringArray:
      case BinaryType::ObjectArray: return Array(t, depth);
      default:
        // Only an Object slot may hold a bare primitive, which is what outcomes 4 and 5 give.
        // Class slots draw from the first four.
        switch (Below(t.kind == BinaryType::Object ? 6 : 4)) {
          // An inline value isn't entered in references_, so no other slot can point to it. The
          // reader refuses references to inline values.
          case 0: return g_.Add(NewClass(true, depth));
          case 1: return Reference(depth);
          case 2: return Array(t, depth);
          case 3: return String();
          default: return RandomPrimitive(AnyPrimitiveType());
        }
    }
  }

  std::mt19937 rng_;
  Graph g_;
  std::vector<std::shared_ptr<const ClassInfo>> layouts_;
  // Class objects that may be shared; inline values and arrays are left out.
  std::vector<ObjectRef> references_;
  std::vector<ObjectRef> strings_;
};

}  // namespace

Graph RandomGraph(std::uint32_t seed) { return Maker(seed).Make(); }
