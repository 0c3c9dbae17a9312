/*
 * Decodes sample files and hand-built byte streams, and checks either the resulting graph or the
 * error's message and byte offset. StreamBytes appends one record after another, and its header
 * takes 17 bytes, so the first record starts at offset 17 and the expected offsets count on from
 * there. Objects are reached from the root through references, which ClassAt, ArrayAt and StringAt
 * resolve in the graph. Where bytes must survive unchanged, the graph also goes through Encode.
 */
#include <gtest/gtest.h>

#include <bit>

#include "Samples.h"
#include "StreamBytes.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"

namespace engine::nrbf {
namespace {

// Throws when the value isn't a primitive, which fails the test that asked.
const Primitive& PrimitiveOf(const Value& v) { return std::get<Primitive>(v); }

// Two encodings of the same save have to give the same graph, so a single set of checks runs on
// both.
TEST(Reader, ReadsPlayerFileIntoClassesWithNamesAndValues) {
  for (const char* name : {"player.bin", "player.mono-legacy.bin"}) {
    SCOPED_TRACE(name);
    auto g = Decode(ReadSample(name));
    ASSERT_TRUE(g) << g.error().Describe();
    const ClassObject* root = g->ClassAt(ObjectRef{g->root});
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->info->name, "PlayerData");
    EXPECT_EQ(root->info->library, "Pellavia, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
    ASSERT_EQ(root->info->members.size(), 6u);
    // The member's declared type names its class together with the library, so both have to match.
    EXPECT_EQ(root->info->members[1].type, MemberType::OfClass("PlayerGender", root->info->library));
    EXPECT_EQ(g->StringAt(*root->Member("PlayerName"))->value, "");
    EXPECT_EQ(g->StringAt(*root->Member("ScooterColor"))->value, "grey1");
    const ClassObject* gender = g->ClassAt(*root->Member("PlayerGender"));
    ASSERT_NE(gender, nullptr);
    // The gender is stored inside its owner and wraps a single number, value__, yet it is reached
    // through a reference like any other object.
    EXPECT_TRUE(gender->inlineValue);
    EXPECT_EQ(PrimitiveOf(*gender->Member("value__")), Primitive(std::int32_t{0}));
    const ArrayObject* worn = g->ArrayAt(*root->Member("PlayerAccessories"));
    ASSERT_NE(worn, nullptr);
    // The 17 flags are in the typed primitive list, not in items.
    EXPECT_EQ(worn->primitives.size(), 17u);
    EXPECT_EQ(worn->primitives.At(0), Primitive(false));
  }
}

TEST(Reader, ReadsBothInlineIdFormsOfTheLevelFile) {
  for (const char* name : {"levels.bin", "levels.mono-legacy.bin"}) {
    SCOPED_TRACE(name);
    auto g = Decode(ReadSample(name));
    ASSERT_TRUE(g) << g.error().Describe();
    const ArrayObject* levels = g->ArrayAt(ObjectRef{g->root});
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->items.size(), 2u);
    const ClassObject* first = g->ClassAt(levels->items[0]);
    const ClassObject* second = g->ClassAt(levels->items[1]);
    ASSERT_TRUE(first && second);
    // Compares the shared pointers, not the contents: the second level was written with only the
    // id of the first one's metadata, so both objects must hold the same ClassInfo.
    EXPECT_EQ(first->info, second->info) << "ClassWithId shares its metadata";
    EXPECT_EQ(PrimitiveOf(*first->Member("BestTime")), Primitive(12.5f));
    EXPECT_TRUE(std::holds_alternative<Null>(*first->Member("ColorsInfo")));
    const ArrayObject* lines = g->ArrayAt(*first->Member("LevelLines"));
    ASSERT_EQ(lines->items.size(), 1u);
    // Goes from level to line to point array, resolving one reference per step. The sizes are
    // asserted before indexing, so a short array fails the test instead of being read past its
    // end.
    const ArrayObject* points = g->ArrayAt(*g->ClassAt(lines->items[0])->Member("LinePositions"));
    ASSERT_EQ(points->items.size(), 2u);
    const ClassObject* p1 = g->ClassAt(points->items[1]);
    EXPECT_EQ(p1->info->name, "Pellavia.Engine.Vector2");
    EXPECT_EQ(p1->info->library, "Pellavia.Engine, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_EQ(PrimitiveOf(*p1->Member("x")), Primitive(3.25f));
    EXPECT_EQ(PrimitiveOf(*p1->Member("y")), Primitive(0.5f));
  }
}

// A class "C" in library 2 with string members a..e: a, b and d hold one string instance.
std::string SharedStringStream() {
  StreamBytes s;
  // Record 0x05 is a class with its member types: object id 1, the name, five members, their
  // names, five type codes of 1 for string, and library id 2.
  s.Header().Library(2, "L").U8({0x05}).I32(1).Lps("C").I32(5);
  for (const char* m : {"a", "b", "c", "d", "e"}) s.Lps(m);
  s.U8({1, 1, 1, 1, 1}).I32(2);
  // 0x06 defines a string with an id and 0x09 refers to an id already given. The ids used are 3, 4
  // and 6, so gaps in the numbering are covered as well.
  s.U8({0x06}).I32(3).Lps("x");
  s.U8({0x09}).I32(3);
  s.U8({0x06}).I32(4).Lps("y");
  s.U8({0x09}).I32(3);
  s.U8({0x06}).I32(6).Lps("z");
  return s.End().Take();
}

TEST(Reader, ReferencesToAStringShareOneObject) {
  auto g = Decode(SharedStringStream());
  ASSERT_TRUE(g) << g.error().Describe();
  const ClassObject* c = g->ClassAt(ObjectRef{g->root});
  // Equal references mean the same object, not just equal text. c has a string of its own and must
  // differ.
  EXPECT_EQ(*c->Member("a"), *c->Member("b"));
  EXPECT_EQ(*c->Member("a"), *c->Member("d"));
  EXPECT_NE(*c->Member("a"), *c->Member("c"));
  EXPECT_EQ(g->StringAt(*c->Member("d"))->value, "x");
}

TEST(Reader, EveryNullRunFormStandsForItsCount) {
  // object[6]: Mono's "0A 0A" for two, Microsoft's "0D 03" for three, then one more 0A.
  StreamBytes s;
  s.Header().U8({0x10}).I32(1).I32(6).U8({0x0A, 0x0A, 0x0D, 3, 0x0A}).End();
  auto g = Decode(s.Take());
  ASSERT_TRUE(g) << g.error().Describe();
  const ArrayObject* a = g->ArrayAt(ObjectRef{g->root});
  ASSERT_EQ(a->items.size(), 6u);
  for (const Value& v : a->items) EXPECT_TRUE(std::holds_alternative<Null>(v));

  StreamBytes big;
  // 0x0E carries its count as a 32-bit number, since 299 doesn't fit the single byte of 0x0D. The
  // string after the run must land at index 299, which shows that the run took exactly indexes 0
  // to 298.
  big.Header().U8({0x11}).I32(1).I32(300).U8({0x0E}).I32(299).U8({0x06}).I32(2).Lps("last").End();
  auto h = Decode(big.Take());
  ASSERT_TRUE(h) << h.error().Describe();
  const ArrayObject* b = h->ArrayAt(ObjectRef{h->root});
  ASSERT_EQ(b->items.size(), 300u);
  EXPECT_EQ(h->StringAt(b->items[299])->value, "last");
}

// Each array is decoded, compared with typed items and encoded again. The NaN case can only match
// if items are compared by their bits, because a NaN never equals itself, and the comparison of
// the bytes shows that the sign of -0.0 is kept.
TEST(Reader, PrimitiveArraysDecodeIntoTypedItemsThatRewriteByteForByte) {
  struct Case {
    const char* name;
    // The type code in the stream, which is also the numeric value of PrimitiveType.
    std::uint8_t code;
    std::int32_t length;
    std::initializer_list<std::uint8_t> raw;
    PrimitiveItems expected;
  };
  // Numbers are little-endian: 01 00 C0 7F is 0x7FC00001. Characters are stored as UTF-8, so three
  // of them take 1, 2 and 3 bytes here, and a decimal is text with a length in front, as in 3 '1'
  // '.' '5'.
  const Case cases[] = {
      {"Boolean", 1, 3, {1, 0, 1}, PrimitiveItems(std::vector<bool>{true, false, true})},
      {"Int32", 8, 2, {0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0}, PrimitiveItems(std::vector<std::int32_t>{-1, 7})},
      {"Single, NaN payload and -0", 11, 2, {0x01, 0x00, 0xC0, 0x7F, 0, 0, 0, 0x80},
       PrimitiveItems(std::vector<float>{std::bit_cast<float>(0x7FC00001u), -0.0f})},
      {"Char, one to three UTF-8 bytes", 3, 3, {'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC},
       PrimitiveItems(std::vector<char16_t>{u'a', u'\u00e9', u'\u20ac'})},
      {"Decimal", 5, 2, {3, '1', '.', '5', 1, '0'}, PrimitiveItems(std::vector<Decimal>{Decimal("1.5"), Decimal("0")})},
      {"empty Double", 6, 0, {}, PrimitiveItems(PrimitiveType::Double)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StreamBytes s;
    s.Header().U8({0x0F}).I32(1).I32(c.length).U8({c.code}).U8(c.raw).End();
    const std::string bytes = s.Take();
    auto g = Decode(bytes);
    ASSERT_TRUE(g) << g.error().Describe();
    const ArrayObject* a = g->ArrayAt(ObjectRef{g->root});
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->items.empty());
    EXPECT_EQ(a->primitives.size(), static_cast<std::size_t>(c.length));
    EXPECT_EQ(a->primitives, c.expected);
    EXPECT_EQ(a->primitives.type(), static_cast<PrimitiveType>(c.code));
    auto again = Encode(*g);
    ASSERT_TRUE(again) << again.error().Describe();
    EXPECT_EQ(*again, bytes);
  }
}

// Looking up an object must work whether its id is close to the others or far off. The same stream
// is built twice and differs only in its last record.
TEST(Reader, IdsFarApartStillResolveAndStillCollide) {
  // string[n]: a string of id 5000 first, far beyond the few objects read so far; then strings
  // numbered from 2 past 5000 (skipping it), so that the ids around it are read as a dense run
  // later; then a reference to 5000 or, when asked, a second string claiming 5000.
  constexpr int kStrings = 5600;
  auto stream = [](bool redefine) {
    StreamBytes s;
    s.Header().U8({0x11}).I32(1).I32(kStrings + 2).U8({0x06}).I32(5000).Lps("far");
    // The ids run from 2 to 4999 and then from 5001 to 5602. At i = 4998, 2 + i would be 5000, so
    // from there on 3 + i is used.
    for (int i = 0; i < kStrings; ++i) s.U8({0x06}).I32(2 + i < 5000 ? 2 + i : 3 + i).Lps("s");
    if (redefine) s.U8({0x06}).I32(5000).Lps("again");
    else s.U8({0x09}).I32(5000);
    return s.End().Take();
  };
  auto g = Decode(stream(false));
  ASSERT_TRUE(g) << g.error().Describe();
  const ArrayObject* a = g->ArrayAt(ObjectRef{g->root});
  // 5600 strings, plus the far one at the front and the last record.
  ASSERT_EQ(a->items.size(), static_cast<std::size_t>(kStrings + 2));
  EXPECT_EQ(a->items.back(), a->items.front());
  EXPECT_EQ(g->StringAt(a->items.back())->value, "far");
  auto twice = Decode(stream(true));
  ASSERT_FALSE(twice);
  EXPECT_NE(twice.error().message.find("object id 5000 defined twice"), std::string::npos) << twice.error().Describe();
}

TEST(Reader, TrailingBytesAreAnErrorUnlessAllowed) {
  std::string bytes = ReadSample("colors.bin") + "junk";
  auto strict = Decode(bytes);
  ASSERT_FALSE(strict);
  // The error points to the first byte after the end of the message, where the four bytes of
  // "junk" begin.
  EXPECT_EQ(strict.error().offset, bytes.size() - 4);
  DecodeOptions lenient;
  lenient.allowTrailingBytes = true;
  EXPECT_TRUE(Decode(bytes, lenient));
}

// A struct S whose one member is an S, nested `depth` times inline, ending in null.
std::string NestedStructs(int depth) {
  StreamBytes s;
  s.Header().Library(2, "L").U8({0x05}).I32(1).Lps("S").I32(1).Lps("s").U8({4}).Lps("S").I32(2).I32(2);
  // Each level is a 0x01 record, which reuses the metadata of object 1 and brings only an id of
  // its own. The ids are negative, as for inline values, and count down from -2 so that none
  // repeats.
  for (int i = 0; i < depth; ++i) s.U8({0x01}).I32(-2 - i).I32(1);
  return s.U8({0x0A}).End().Take();
}

// The default limit lies between 200 and 300 levels. Raising it to 400 lets the same 300 levels
// through, so it was the limit and not the stream that caused the refusal.
TEST(Reader, NestingIsBoundedAndTheBoundIsAnOption) {
  EXPECT_TRUE(Decode(NestedStructs(200)));
  auto deep = Decode(NestedStructs(300));
  ASSERT_FALSE(deep);
  EXPECT_NE(deep.error().message.find("nested"), std::string::npos);
  DecodeOptions options;
  options.maxNesting = 400;
  EXPECT_TRUE(Decode(NestedStructs(300), options));
}

struct BadStream {
  const char* name;
  std::string bytes;
  // Where the error must point: the field or record at fault, counted from the start of the
  // stream.
  std::size_t offset;
  const char* says;
};

// Each stream is well formed up to a single fault, so the expected offset can be worked out by
// adding up the field sizes. A record code takes 1 byte, an id or a count 4, and Lps of one letter
// 2.
std::vector<BadStream> BadStreams() {
  std::vector<BadStream> cases;
  auto add = [&cases](const char* name, StreamBytes s, std::size_t offset, const char* says) {
    cases.push_back({name, s.Take(), offset, says});
  };
  add("empty", StreamBytes(), 0, "ends early");
  add("no header", StreamBytes().U8({0x0B}), 0, "no stream header");
  // The major version follows the record code, the root id and the header id: 1 + 4 + 4 = 9.
  add("version 2.0", StreamBytes().U8({0x00}).I32(1).I32(-1).I32(2).I32(0).End(), 9, "version");
  // The empty array is complete. The stream ends at 27, where the next record should begin.
  add("no MessageEnd", StreamBytes().Header().U8({0x0F}).I32(1).I32(0).U8({1}), 27, "ends early");
  add("unknown record", StreamBytes().Header().U8({0x2A}), 17, "0x2A");
  add("remoting message", StreamBytes().Header().U8({0x15}), 17, "remoting");
  // The error points into the header, at the root id, although it takes the records behind it to
  // show that no object has id 7.
  add("root names nothing", StreamBytes().Header(7).U8({0x0F}).I32(1).I32(0).U8({1}).End(), 1, "root id 7");
  add("undefined reference", StreamBytes().Header().U8({0x10}).I32(1).I32(1).U8({0x09}).I32(5).End(), 26,
      "undefined object id 5");
  // The second object starts at 26 and its id follows at 27. It claims id 1, which the array
  // already has.
  add("duplicate id",
      StreamBytes().Header().U8({0x10}).I32(1).I32(1).U8({0x06}).I32(1).Lps("x").End(), 27, "defined twice");
  // The array has two slots and the run asks for three, so it is refused at the run's own record.
  add("null run past the end", StreamBytes().Header().U8({0x10}).I32(1).I32(2).U8({0x0D, 3}).End(), 26,
      "null run of 3");
  // A member holds one value, so even a run that stands for two nulls has no place here. The same
  // bytes would be valid in an array.
  add("null run in a member",
      StreamBytes().Header().U8({0x04}).I32(1).Lps("C").I32(1).Lps("m").U8({2}).U8({0x0D, 2}).End(), 31,
      "outside an array");
  // The count asks for about 8 GB of items at four bytes each, and the stream ends almost at once.
  // The error is at 27, where the items would start.
  add("huge primitive array", StreamBytes().Header().U8({0x0F}).I32(1).I32(0x7FFFFFFF).U8({8}).End(), 27,
      "needs");
  add("huge member count", StreamBytes().Header().U8({0x04}).I32(1).Lps("C").I32(0x7FFFFFFF).End(), 24,
      "member count");
  // The length prefix gives seven bits per byte, lowest first: four times FF makes 28 one bits,
  // and 07 adds three more, 0x7FFFFFFF in all.
  add("huge string", StreamBytes().Header().U8({0x06}).I32(1).U8({0xFF, 0xFF, 0xFF, 0xFF, 0x07}).End(), 22,
      "string of");
  add("boolean 2", StreamBytes().Header().U8({0x0F}).I32(1).I32(1).U8({1, 2}).End(), 27, "neither 0 nor 1");
  add("unknown metadata", StreamBytes().Header().U8({0x01}).I32(1).I32(9).End(), 22, "metadata id 9");
  // The library id comes after the code, the object id, the name and the member count: 17 + 1 + 4
  // + 2 + 4 = 28.
  add("undefined library", StreamBytes().Header().U8({0x05}).I32(1).Lps("C").I32(0).I32(3).End(), 28,
      "library id 3");
  add("class without member types",
      StreamBytes().Header().U8({0x03}).I32(1).Lps("C").I32(0).I32(2).End(), 17, "without member types");
  // A single array has one dimension. The offset is that of the rank, after the record code, the
  // id and the shape byte.
  add("rank 2 single array",
      StreamBytes().Header().U8({0x07}).I32(1).U8({0}).I32(2).I32(1).I32(1).U8({2}).End(), 23, "rank 2");
  // The class record itself is valid, but an array of strings can't hold it.
  add("class in a string slot",
      StreamBytes().Header().U8({0x11}).I32(1).I32(1).U8({0x04}).I32(2).Lps("C").I32(0).End(), 26,
      "string slot");
  // The library record ends at 24, the array's head at 33 and the inline value at 48, where the
  // reference to it starts.
  add("reference to an inline value",
      StreamBytes().Header().Library(2, "L").U8({0x10}).I32(1).I32(2)
          .U8({0x05}).I32(3).Lps("V").I32(0).I32(2).U8({0x09}).I32(3).End(),
      48, "written inline");
  // The run fits the array's declared length exactly, so the bounds check has no objection. A
  // limit on nulls in total has to stop it, as a few bytes would otherwise demand over two billion
  // items.
  add("null runs beyond the budget",
      StreamBytes().Header().U8({0x10}).I32(1).I32(0x7FFFFFFF).U8({0x0E}).I32(0x7FFFFFFF).End(), 26,
      "null runs stand for more than");
  return cases;
}

TEST(Reader, MalformedStreamsAreErrorsAtTheirOffset) {
  for (const BadStream& c : BadStreams()) {
    SCOPED_TRACE(c.name);
    auto g = Decode(c.bytes);
    ASSERT_FALSE(g);
    EXPECT_EQ(g.error().offset, c.offset) << g.error().message;
    EXPECT_NE(g.error().message.find(c.says), std::string::npos) << g.error().message;
  }
}

}  // namespace
}  // namespace engine::nrbf
