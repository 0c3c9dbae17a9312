/*
 * Checks the NRBF writer against exact bytes. Most tests build a Graph by hand, encode it and
 * compare the result with a stream spelled out record by record through StreamBytes. Objects point
 * at each other by index into the graph, while the ids in the expected bytes are handed out by the
 * writer as it goes, so the tests pin down which steps use up an id. Two tests look past the
 * bytes: one decodes the output again to see which class each item got, and the last feeds in
 * broken graphs that Encode must refuse.
 */
#include <gtest/gtest.h>

#include "Samples.h"
#include "StreamBytes.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"

namespace engine::nrbf {
namespace {

// Returns a shared pointer so that several ClassObjects can hold the very same ClassInfo, which
// the tests on repeated classes rely on.
std::shared_ptr<const ClassInfo> Info(std::string name, std::string library, std::vector<MemberInfo> members) {
  return std::make_shared<const ClassInfo>(ClassInfo{std::move(name), std::move(library), std::move(members)});
}

// Uses EXPECT because a function that returns a value can't use ASSERT. After a failure the caller
// gets an empty string, so the test runs on to its own comparison instead of dereferencing a
// missing result.
std::string EncodeOrFail(const Graph& g) {
  auto bytes = Encode(g);
  EXPECT_TRUE(bytes) << bytes.error().Describe();
  return bytes ? *bytes : std::string();
}

TEST(Writer, RewritesEveryWorkedFileByteForByteInMicrosoftForm) {
  // The Mono files differ only in inline ids, so they too come out as the Microsoft files.
  const std::pair<const char*, const char*> files[] = {
      {"player.bin", "player.bin"},           {"colors.bin", "colors.bin"},
      {"accessories.bin", "accessories.bin"}, {"levels.bin", "levels.bin"},
      {"player.mono-legacy.bin", "player.bin"}, {"levels.mono-legacy.bin", "levels.bin"},
  };
  for (auto [in, expected] : files) {
    SCOPED_TRACE(in);
    auto g = Decode(ReadSample(in));
    // ASSERT leaves the whole test, not just this round of the loop, so files after one that fails
    // to decode are not tried.
    ASSERT_TRUE(g) << g.error().Describe();
    EXPECT_EQ(EncodeOrFail(*g), ReadSample(expected));
  }
}

TEST(Writer, SharesOneStringInstanceAndSkipsAnIdOnANonAdjacentRepeat) {
  // Members a, b, d hold one string; b follows its first use directly, d does not.
  Graph g;
  ObjectRef x = g.AddString("x");
  ObjectRef y = g.AddString("y");
  ObjectRef z = g.AddString("z");
  std::vector<MemberInfo> members;
  for (const char* m : {"a", "b", "c", "d", "e"}) members.push_back({m, MemberType::OfString()});
  // Values match members by position: a, b and d get x, c gets y and e gets z.
  g.root = g.Add(ClassObject{Info("C", "L", members), {x, x, y, x, z}, false}).index;

  StreamBytes s;
  // The root takes id 1 and the library id 2, although the library record stands before the class
  // record. The strings therefore start at 3.
  s.Header().Library(2, "L").U8({0x05}).I32(1).Lps("C").I32(5);
  for (const char* m : {"a", "b", "c", "d", "e"}) s.Lps(m);
  // One type byte for each of the five members, then the id of the library written above.
  s.U8({1, 1, 1, 1, 1}).I32(2);
  s.U8({0x06}).I32(3).Lps("x").U8({0x09}).I32(3);  // adjacent repeat: no id used
  s.U8({0x06}).I32(4).Lps("y").U8({0x09}).I32(3);  // non-adjacent repeat: id 5 is used up
  s.U8({0x06}).I32(6).Lps("z").End();
  EXPECT_EQ(EncodeOrFail(g), s.Take());
}

// Sharing goes by object, not by text: two string objects with equal text get ids 2 and 3 and no
// reference record.
TEST(Writer, EqualTextsInTwoStringObjectsAreWrittenTwice) {
  Graph g;
  ObjectRef a = g.AddString("same");
  ObjectRef b = g.AddString("same");
  g.root = g.Add(ArrayObject::Of(MemberType::OfString(), {a, b})).index;
  StreamBytes s;
  s.Header().U8({0x11}).I32(1).I32(2).U8({0x06}).I32(2).Lps("same").U8({0x06}).I32(3).Lps("same").End();
  EXPECT_EQ(EncodeOrFail(g), s.Take());
}

TEST(Writer, RootMetAgainRightAfterItsOwnLookupKeepsTheCounter) {
  Graph g;
  // The array is added empty because it can only hold a reference to itself once it has an index.
  // Items and lengths are then filled in together, since Encode refuses an array whose lengths
  // don't match its items.
  g.root = g.Add(ArrayObject::Of(MemberType::OfObject(), {})).index;
  ObjectRef s = g.AddString("s");
  auto& root = *g.objects[g.root].array();
  root.items = {ObjectRef{g.root}, s};
  root.lengths = {2};
  StreamBytes e;
  // The string gets id 2, not 3: the reference to the root comes directly after the root itself,
  // so it counts as an adjacent repeat and uses up no id.
  e.Header().U8({0x10}).I32(1).I32(2).U8({0x09}).I32(1).U8({0x06}).I32(2).Lps("s").End();
  EXPECT_EQ(EncodeOrFail(g), e.Take());
}

// The runs sit on the borders between the null records: 1 null is a lone 0x0A, 2 and 255 fit the
// record with a one-byte count, and 256 needs the one with a 32-bit count. The closing run of 3
// has no value after it, so it must be written out when the array ends. With the four ones that
// makes 521 items.
TEST(Writer, CollectsNullsOfSingleArraysIntoRunsAndWritesTypedPrimitivesInObjectSlots) {
  std::vector<Value> items;
  auto nulls = [&items](int n) { items.insert(items.end(), n, Null{}); };
  const Value one = Primitive(std::int32_t{1});
  nulls(1);
  items.push_back(one);
  nulls(2);
  items.push_back(one);
  nulls(255);
  items.push_back(one);
  nulls(256);
  items.push_back(one);
  nulls(3);
  Graph g;
  g.root = g.Add(ArrayObject::Of(MemberType::OfObject(), items)).index;

  StreamBytes s;
  s.Header().U8({0x10}).I32(1).I32(static_cast<std::int32_t>(items.size()));
  // The first 0x08 is the record and the second the type code of Int32; the bool in the next test
  // has 0x01 in that second place.
  auto typedOne = [&s] { s.U8({0x08, 0x08}).I32(1); };
  s.U8({0x0A});
  typedOne();
  s.U8({0x0D, 2});
  typedOne();
  s.U8({0x0D, 255});
  typedOne();
  s.U8({0x0E}).I32(256);
  typedOne();
  s.U8({0x0D, 3}).End();
  EXPECT_EQ(EncodeOrFail(g), s.Take());
}

TEST(Writer, RectangularArraysWriteEachNullOnItsOwn) {
  ArrayObject a;
  a.shape = ArrayShape::Rectangular;
  a.lengths = {2, 2};
  a.itemType = MemberType::OfObject();
  a.items = {Null{}, Null{}, Null{}, Primitive(true)};
  Graph g;
  g.root = g.Add(a).index;
  StreamBytes s;
  // After the id come the shape, the rank, the two lengths and the item type, which all happen to
  // be 2.
  s.Header().U8({0x07}).I32(1).U8({2}).I32(2).I32(2).I32(2).U8({2});
  // In a single array the same three nulls would shrink to 0x0D and a count of 3.
  s.U8({0x0A, 0x0A, 0x0A, 0x08, 0x01, 0x01}).End();
  EXPECT_EQ(EncodeOrFail(g), s.Take());
}

TEST(Writer, LibraryOfAnObjectArrayItemComesWhenTheItemIsWrittenAndRepeatsUseClassWithId) {
  auto foo = Info("Foo", "L", {});
  Graph g;
  ObjectRef a = g.Add(ClassObject{foo, {}, false});
  ObjectRef b = g.Add(ClassObject{foo, {}, false});
  g.root = g.Add(ArrayObject::Of(MemberType::OfObject(), {a, b})).index;
  StreamBytes s;
  // The array holds only references, so ids 2 and 3 are given to the items before either is
  // written. The library is first met while writing item 2 and so gets id 4.
  s.Header().U8({0x10}).I32(1).I32(2).U8({0x09}).I32(2).U8({0x09}).I32(3);
  s.Library(4, "L").U8({0x05}).I32(2).Lps("Foo").I32(0).I32(4);
  // The second Foo names its own id 3 and then id 2, the object whose record already describes the
  // class.
  s.U8({0x01}).I32(3).I32(2).End();
  EXPECT_EQ(EncodeOrFail(g), s.Take());
}

TEST(Writer, AClassOfTheSameNameWithOtherMembersGetsItsOwnRecord) {
  auto v1 = Info("Foo", "L", {{"a", MemberType::OfPrimitive(PrimitiveType::Byte)}});
  auto v2 = Info("Foo", "L", {{"b", MemberType::OfPrimitive(PrimitiveType::Byte)}});
  Graph g;
  ObjectRef a = g.Add(ClassObject{v1, {Primitive(std::uint8_t{1})}, false});
  ObjectRef b = g.Add(ClassObject{v2, {Primitive(std::uint8_t{2})}, false});
  ObjectRef c = g.Add(ClassObject{v1, {Primitive(std::uint8_t{3})}, false});
  g.root = g.Add(ArrayObject::Of(MemberType::OfClass("Foo", "L"), {a, b, c})).index;
  auto bytes = EncodeOrFail(g);
  auto back = Decode(bytes);
  ASSERT_TRUE(back) << back.error().Describe();
  const ArrayObject* items = back->ArrayAt(ObjectRef{back->root});
  EXPECT_EQ(back->ClassAt(items->items[1])->info->members[0].name, "b");
  EXPECT_EQ(back->ClassAt(items->items[2])->info->members[0].name, "a");
  // Compares the pointers, not the contents: the third object must have been decoded to the same
  // ClassInfo instance as the first, even though another Foo was written between them.
  EXPECT_EQ(back->ClassAt(items->items[0])->info, back->ClassAt(items->items[2])->info) << "third reuses the first";
}

TEST(Writer, RefusesInconsistentGraphs) {
  auto intMember = Info("C", "L", {{"n", MemberType::OfPrimitive(PrimitiveType::Int32)}});
  auto stringMember = Info("C", "L", {{"s", MemberType::OfString()}});
  struct Case {
    const char* name;
    Graph graph;
  };
  std::vector<Case> cases;
  // Runs the builder at once on a fresh graph, so no case can see objects of another.
  auto add = [&cases](const char* name, auto build) {
    Graph g;
    build(g);
    cases.push_back({name, std::move(g)});
  };
  add("wrong primitive", [&](Graph& g) { g.root = g.Add(ClassObject{intMember, {Primitive(1.0f)}, false}).index; });
  add("null primitive", [&](Graph& g) { g.root = g.Add(ClassObject{intMember, {Null{}}, false}).index; });
  add("missing value", [&](Graph& g) { g.root = g.Add(ClassObject{intMember, {}, false}).index; });
  add("class in string slot", [&](Graph& g) {
    ObjectRef other = g.Add(ClassObject{intMember, {Primitive(std::int32_t{1})}, false});
    g.root = g.Add(ClassObject{stringMember, {other}, false}).index;
  });
  // Of is given one item, then the length is overwritten to claim two.
  add("length mismatch", [&](Graph& g) {
    ArrayObject a = ArrayObject::Of(MemberType::OfObject(), {Null{}});
    a.lengths = {2};
    g.root = g.Add(a).index;
  });
  add("dangling index", [&](Graph& g) {
    g.root = g.Add(ArrayObject::Of(MemberType::OfObject(), {ObjectRef{99}})).index;
  });
  add("inline root", [&](Graph& g) {
    g.root = g.Add(ClassObject{intMember, {Primitive(std::int32_t{1})}, true}).index;
  });
  // The object is marked inline, so writing it would mean writing it inside itself without end. It
  // starts with a null because its own reference exists only after Add.
  add("value containing itself", [&](Graph& g) {
    auto self = Info("S", "L", {{"s", MemberType::OfClass("S", "L")}});
    ObjectRef v = g.Add(ClassObject{self, {Null{}}, true});
    std::get<ClassObject>(g.objects[v.index].body).values[0] = v;
    g.root = g.Add(ArrayObject::Of(MemberType::OfClass("S", "L"), {v})).index;
  });
  add("null in a primitive array", [&](Graph& g) {
    g.root = g.Add(ArrayObject::Of(MemberType::OfPrimitive(PrimitiveType::Int32), {Primitive(std::int32_t{1}), Null{}})).index;
  });
  add("compact items of another type", [&](Graph& g) {
    ArrayObject a = ArrayObject::Of(PrimitiveItems(std::vector<std::int32_t>{1, 2}));
    a.itemType = MemberType::OfPrimitive(PrimitiveType::Int64);
    g.root = g.Add(a).index;
  });
  add("compact items in an array of objects", [&](Graph& g) {
    ArrayObject a = ArrayObject::Of(PrimitiveItems(std::vector<bool>{true}));
    a.itemType = MemberType::OfObject();
    g.root = g.Add(a).index;
  });
  // The array is empty, so the item type alone must be enough for the refusal.
  add("class type without library", [&](Graph& g) {
    g.root = g.Add(ArrayObject::Of(MemberType::OfClass("S", ""), {})).index;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Encode(c.graph));
  }
}

}  // namespace
}  // namespace engine::nrbf
