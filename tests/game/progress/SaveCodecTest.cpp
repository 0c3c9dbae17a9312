/*
 * Pins the save codec to the exact bytes of stored sample files and to the values those files must
 * decode to. NewProfile and WorkedLevels hold the expected values, and Sample reads the files that
 * both directions are compared with. The level encoder is also checked on random input against a
 * second encoding built as an nrbf graph. Variant files come from Edited, which decodes a sample,
 * lets a lambda alter the graph and encodes it again, so those variants need no files of their
 * own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"
#include "game/progress/SaveCodec.h"
#include "game/progress/Vector3SerializationSurrogate.h"

#include <random>

namespace save {
namespace {

namespace nrbf = engine::nrbf;

// A file that does not open is recorded as a failure without stopping the test, and the caller
// gets an empty string. Binary mode keeps line-end bytes as stored.
std::string Sample(const std::string& name) {
  std::ifstream in(std::string(NRBF_SAMPLE_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The profile held by both player samples. Encoding and decoding tests compare with it, so a
// change here must go with new samples.
PlayerData NewProfile() {
  PlayerData p;
  p.PlayerColor = "red1";
  p.AccessoriesColor = "blue1";
  p.ScooterColor = "grey1";
  p.PlayerAccessories.assign(17, false);
  return p;
}

// The two levels of the worked level file.
std::vector<LevelData> WorkedLevels() {
  LevelData first;
  first.BestScore = 1500;
  first.BestTime = 12.5f;
  first.Completed = true;
  first.ConfirmedPickups = 2;
  first.LevelLines = {Line{{{1.5f, -2.0f}, {3.25f, 0.5f}}, 1}};
  // Three false flags are not equal to an empty vector, so the stored length is checked along with
  // the values.
  first.MaterialInfo = {false, false, false};
  return {first, LevelData{}};
}

TEST(SaveCodec, EncodesEachWorkedFileByteForByte) {
  EXPECT_EQ(EncodePlayerData(NewProfile()), Sample("player.bin"));
  EXPECT_EQ(EncodeColorsData(std::vector<bool>(20, false)), Sample("colors.bin"));
  EXPECT_EQ(EncodeAccessorySave({std::vector<bool>(17, false), std::vector<bool>(17, false)}), Sample("accessories.bin"));
  EXPECT_EQ(EncodeLevelsData(WorkedLevels()), Sample("levels.bin"));
}

// The level file as the generic graph writer lays it out, for pinning the direct level writer.
std::string LevelsThroughTheGraphWriter(const std::vector<LevelData>& levels) {
  using nrbf::MemberType;
  using nrbf::PrimitiveType;
  const std::string game = "Pellavia, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
  const std::string engine = "Pellavia.Engine, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
  const MemberType flags = MemberType::OfPrimitiveArray(PrimitiveType::Boolean);
  // The member order here fixes the order of the values given to each level object below. One
  // description is shared by all levels.
  auto level = std::make_shared<const nrbf::ClassInfo>(nrbf::ClassInfo{
      "LevelData", game,
      {{"BestScore", MemberType::OfPrimitive(PrimitiveType::Int32)},
       {"BestTime", MemberType::OfPrimitive(PrimitiveType::Single)},
       {"Completed", MemberType::OfPrimitive(PrimitiveType::Boolean)},
       {"Unlocked", MemberType::OfPrimitive(PrimitiveType::Boolean)},
       {"ConfirmedPickups", MemberType::OfPrimitive(PrimitiveType::Int32)},
       {"LevelLines", MemberType::OfClass("Line[]", game)},
       {"MaterialInfo", flags},
       {"ColorsInfo", flags}}});
  auto lineInfo = std::make_shared<const nrbf::ClassInfo>(nrbf::ClassInfo{
      "Line", game,
      {{"LinePositions", MemberType::OfClass("Pellavia.Engine.Vector2[]", engine)},
       {"Distance", MemberType::OfPrimitive(PrimitiveType::Int32)}}});
  nrbf::Graph g;
  std::vector<nrbf::Value> entries;
  // The graph is built from the inside out, because a parent stores the references that Add
  // returns: points, then their array, the line, the level, and last the root array.
  for (const LevelData& l : levels) {
    std::vector<nrbf::Value> lines;
    for (const Line& line : l.LevelLines) {
      std::vector<nrbf::Value> points;
      for (auto p : line.LinePositions) points.emplace_back(g.Add(Vector3SerializationSurrogate::GetObjectData(p)));
      auto positions = g.Add(nrbf::ArrayObject::Of(MemberType::OfClass("Pellavia.Engine.Vector2", engine), points));
      lines.emplace_back(g.Add(nrbf::ClassObject{lineInfo, {positions, nrbf::Primitive(line.Distance)}, false}));
    }
    std::vector<nrbf::Value> material;
    // Naming the type bool turns the proxy that vector<bool> yields into a plain bool before
    // Primitive sees it.
    for (bool f : l.MaterialInfo) material.emplace_back(nrbf::Primitive(f));
    // Values follow the member list of `level`, ending with a null for ColorsInfo. A braced list
    // is evaluated left to right, so the lines array is added before the material array, and both
    // before the level.
    entries.emplace_back(g.Add(nrbf::ClassObject{
        level,
        {nrbf::Primitive(l.BestScore), nrbf::Primitive(l.BestTime), nrbf::Primitive(l.Completed),
         nrbf::Primitive(l.Unlocked), nrbf::Primitive(l.ConfirmedPickups),
         g.Add(nrbf::ArrayObject::Of(MemberType::OfClass("Line", game), lines)),
         g.Add(nrbf::ArrayObject::Of(MemberType::OfPrimitive(PrimitiveType::Boolean), material)), nrbf::Null{}},
        false}));
  }
  g.root = g.Add(nrbf::ArrayObject::Of(MemberType::OfClass("LevelData", game), entries)).index;
  auto bytes = nrbf::Encode(g);
  EXPECT_TRUE(bytes) << bytes.error().Describe();
  return *bytes;
}

TEST(SaveCodec, DirectLevelWriterMatchesTheGraphWriter) {
  // A fixed seed gives the same sequence on each run, so the round number in a failure message is
  // enough to reproduce it.
  std::mt19937 rng(7);
  for (int round = 0; round < 60; ++round) {
    // Sizes are taken modulo 5 or 4 and can therefore be 0, which lets empty levels, lines and
    // points occur.
    std::vector<LevelData> levels(rng() % 5);
    for (LevelData& l : levels) {
      // Random values above the signed range turn negative in the cast, so negative scores are
      // covered as well.
      l.BestScore = static_cast<std::int32_t>(rng());
      // Eighths are exact in a float: 999 / 8 gives 124.875.
      l.BestTime = static_cast<float>(rng() % 1000) / 8.0f;
      l.Completed = rng() % 2;
      // Fills 0 to 3 flags with one random bit, so flags within a level never differ here; the
      // round trip below uses a mixed set.
      l.MaterialInfo.assign(rng() % 4, rng() % 2);
      l.LevelLines.resize(rng() % 4);
      for (Line& line : l.LevelLines) {
        line.Distance = static_cast<std::int32_t>(rng() % 500);
        line.LinePositions.resize(rng() % 4, {static_cast<float>(rng() % 100), -1.5f});
      }
    }
    EXPECT_EQ(EncodeLevelsData(levels), LevelsThroughTheGraphWriter(levels)) << "round " << round;
  }
}

TEST(SaveCodec, DecodesBothWriterLineages) {
  // Both samples must give the same value, so any difference in how they were written has to end
  // inside the decoder.
  for (const char* name : {"player.bin", "player.mono-legacy.bin"}) {
    auto p = DecodePlayerData(Sample(name));
    ASSERT_TRUE(p) << name << " " << p.error().Describe();
    EXPECT_EQ(*p, NewProfile()) << name;
  }
  for (const char* name : {"levels.bin", "levels.mono-legacy.bin"}) {
    auto levels = DecodeLevelsData(Sample(name));
    ASSERT_TRUE(levels) << name << " " << levels.error().Describe();
    EXPECT_EQ(*levels, WorkedLevels()) << name;
  }
  auto colors = DecodeColorsData(Sample("colors.bin"));
  ASSERT_TRUE(colors);
  EXPECT_EQ(*colors, std::vector<bool>(20, false));
  auto accessories = DecodeAccessorySave(Sample("accessories.bin"));
  ASSERT_TRUE(accessories);
  EXPECT_EQ(accessories->AccessoriesCollectedData.size(), 17u);
}

TEST(SaveCodec, RoundTripsLinesInOneLevelOnly) {
  // Only entries 3 and 5 are changed, so data that slipped to a neighbouring level would show up
  // in the comparison.
  std::vector<LevelData> levels(6);
  levels[3].LevelLines = {Line{{{0.1f, 0.2f}, {-7.75f, 1e-3f}, {100.0f, -0.0f}}, 42}, Line{{}, 3},
                          Line{{{5.0f, 5.0f}}, 0}};
  levels[3].MaterialInfo = {true, false, true};
  levels[5].Unlocked = true;
  levels[5].BestTime = 33.3f;
  auto back = DecodeLevelsData(EncodeLevelsData(levels));
  ASSERT_TRUE(back) << back.error().Describe();
  EXPECT_EQ(*back, levels);
  // Float comparison treats -0.0 and 0.0 as equal, so the sign needs a check of its own.
  EXPECT_EQ(std::signbit((*back)[3].LevelLines[0].LinePositions[2].y), true);
}

TEST(SaveCodec, RoundTripsAProfile) {
  PlayerData p = NewProfile();
  // Two letters take two UTF-8 bytes each: 9 characters in 11 bytes, which tells a byte length
  // from a character count.
  p.PlayerName = "R\xC3\xA4ikk\xC3\xB6nen";
  p.PlayerGender = PlayerGender::female;
  p.ScooterColor = p.AccessoriesColor;
  p.PlayerAccessories[4] = true;
  auto back = DecodePlayerData(EncodePlayerData(p));
  ASSERT_TRUE(back) << back.error().Describe();
  EXPECT_EQ(*back, p);
}

TEST(SaveCodec, EqualColoursAreWrittenTwiceNotShared) {
  PlayerData p = NewProfile();
  p.AccessoriesColor = p.ScooterColor = "gold";
  const std::string bytes = EncodePlayerData(p);
  // A string is stored as its length and then its text, here the byte 4 and four letters, five
  // bytes in all. Searching with the length avoids matching the text inside a longer string.
  const std::string record = std::string("\x04gold", 5);
  const auto first = bytes.find(record);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(bytes.find(record, first + 1), std::string::npos);
}

// Decodes `bytes` into a graph, lets `change` edit it, writes it back.
template <class Change>
std::string Edited(const std::string& bytes, Change change) {
  auto g = nrbf::Decode(bytes);
  EXPECT_TRUE(g);
  change(*g);
  auto out = nrbf::Encode(*g);
  EXPECT_TRUE(out) << out.error().Describe();
  return *out;
}

// The root must be a class object, as in the player and accessories files; std::get throws for the
// level file, whose root is an array.
nrbf::ClassObject& RootClass(nrbf::Graph& g) { return std::get<nrbf::ClassObject>(g.objects[g.root].body); }

TEST(SaveCodec, ReadsFilesWrittenUnderOtherTypeAndLibraryNames) {
  const std::string renamed = Edited(Sample("player.bin"), [](nrbf::Graph& g) {
    for (auto& o : g.objects) {
      if (auto* c = std::get_if<nrbf::ClassObject>(&o.body)) {
        // The description is replaced by an edited copy, since it is held through a shared pointer
        // and may belong to other objects too.
        auto info = std::make_shared<nrbf::ClassInfo>(*c->info);
        info->name = "Some.Namespace." + info->name;
        info->library = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
        // Members of class type carry a library name of their own, which has to change along with
        // that of the class.
        for (auto& m : info->members) {
          if (m.type.kind == nrbf::BinaryType::Class) m.type.library = info->library;
        }
        c->info = info;
      }
    }
  });
  // Without this check an edit that changed nothing would let the test pass on the original file.
  ASSERT_NE(renamed, Sample("player.bin"));
  auto p = DecodePlayerData(renamed);
  ASSERT_TRUE(p) << p.error().Describe();
  EXPECT_EQ(*p, NewProfile());
}

TEST(SaveCodec, ReadsAColourSharedByReferenceAsTheDotNetWriterStoresIt) {
  // The creator assigns one string to AccessoriesColor and ScooterColor: the second is a reference.
  const std::string shared = Edited(Sample("player.bin"), [](nrbf::Graph& g) {
    auto& root = RootClass(g);
    // Copying the value copies a reference, so both members now point at the one "blue1" string
    // and "grey1" is no longer used by the root.
    root.values[4] = root.values[3];
  });
  auto p = DecodePlayerData(shared);
  ASSERT_TRUE(p) << p.error().Describe();
  EXPECT_EQ(p->ScooterColor, "blue1");
}

// The edits must leave no trace in the result: null arrays in the second level equal its empty
// defaults, and the flags put into the first level's ColorsInfo are dropped.
TEST(SaveCodec, NullAndEmptyArraysBothReadAsEmptyAndColorsInfoIsIgnored) {
  const std::string bytes = Edited(Sample("levels.bin"), [](nrbf::Graph& g) {
    auto& levels = *g.objects[g.root].array();
    auto& second = std::get<nrbf::ClassObject>(g.objects[std::get<nrbf::ObjectRef>(levels.items[1]).index].body);
    second.values[5] = nrbf::Null{};  // LevelLines
    second.values[6] = nrbf::Null{};  // MaterialInfo
    auto& first = std::get<nrbf::ClassObject>(g.objects[std::get<nrbf::ObjectRef>(levels.items[0]).index].body);
    first.values[7] = g.Add(nrbf::ArrayObject::Of(nrbf::MemberType::OfPrimitive(nrbf::PrimitiveType::Boolean),
                                                  {nrbf::Primitive(true), nrbf::Primitive(true)}));
  });
  auto levels = DecodeLevelsData(bytes);
  ASSERT_TRUE(levels) << levels.error().Describe();
  EXPECT_EQ(*levels, WorkedLevels());
}

TEST(SaveCodec, FilesOfAnotherShapeAreErrors) {
  struct Case {
    const char* name;
    bool failed;
  };
  const std::string player = Sample("player.bin");
  const std::string levels = Sample("levels.bin");
  const std::string wrongMemberType = Edited(player, [](nrbf::Graph& g) {
    auto& root = RootClass(g);
    root.values[5] = g.AddString("not flags");
    auto info = std::make_shared<nrbf::ClassInfo>(*root.info);
    // The declared type changes together with the value, so the record agrees with itself and only
    // the profile's expected shape is broken.
    info->members[5].type = nrbf::MemberType::OfString();
    root.info = info;
  });
  const std::string missingMember = Edited(Sample("accessories.bin"), [](nrbf::Graph& g) {
    auto& root = RootClass(g);
    auto info = std::make_shared<nrbf::ClassInfo>(*root.info);
    // Member and value are removed as a pair to keep the two lists the same length.
    info->members.pop_back();
    root.values.pop_back();
    root.info = info;
  });
  // A null in place of a whole level is an error, unlike a null array inside a level, which reads
  // as empty.
  const std::string nullLevel = Edited(levels, [](nrbf::Graph& g) {
    g.objects[g.root].array()->items[1] = nrbf::Null{};
  });
  // Decoding happens while the table is filled, and the loop then reports each wrong outcome by
  // name. The truncated case lacks just the last byte, the record that ends the message.
  const Case cases[] = {
      {"levels as profile", !DecodePlayerData(levels)},
      {"profile as levels", !DecodeLevelsData(player)},
      {"profile as colours", !DecodeColorsData(player)},
      {"profile as accessories", !DecodeAccessorySave(player)},
      {"string where flags belong", !DecodePlayerData(wrongMemberType)},
      {"missing member", !DecodeAccessorySave(missingMember)},
      {"null level entry", !DecodeLevelsData(nullLevel)},
      {"truncated", !DecodeLevelsData(levels.substr(0, levels.size() - 1))},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.failed) << c.name;
}

TEST(SaveCodec, ShapeErrorsNameTheMemberAndTheRecordOffset) {
  const std::string missing = Edited(Sample("accessories.bin"), [](nrbf::Graph& g) {
    auto& root = RootClass(g);
    auto info = std::make_shared<nrbf::ClassInfo>(*root.info);
    info->members[0].name = "Renamed";
    root.info = info;
  });
  auto r = DecodeAccessorySave(missing);
  ASSERT_FALSE(r);
  // The message must give the name the codec looked for, not the "Renamed" it found.
  EXPECT_NE(r.error().message.find("AccessoriesUnlockedData"), std::string::npos);
  // 0x56 is 86: a 17-byte header, 5 bytes of library record type and id, 1 length byte and a
  // 63-character library name. Renaming a member leaves this offset alone, as names come later in
  // the class record.
  EXPECT_EQ(r.error().offset, 0x56u) << "the AccessorySave record starts after the library";
}

TEST(FitToCatalogue, PadsWithFalseOrCuts) {
  struct Case {
    std::vector<bool> stored;
    std::size_t length;
    std::vector<bool> expected;
  };
  // Flags keep their index: {true, false, true} cut to 2 gives {true, false}, and {true, true}
  // grown to 4 gains two false entries. Equal length, empty input and length 0 are the edge cases.
  const Case cases[] = {
      {{true, true}, 4, {true, true, false, false}},
      {{true, false, true}, 2, {true, false}},
      {{false, true}, 2, {false, true}},
      {{}, 3, {false, false, false}},
      {{true}, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitToCatalogue(c.stored, c.length), c.expected);
}

}  // namespace
}  // namespace save
