/*
 * Sends 400 seeded random graphs through Encode and Decode and expects equal graphs and equal
 * bytes. The second test checks SameGraph itself, since the first proves little if the comparison
 * misses differences.
 */
#include <gtest/gtest.h>

#include "RandomGraph.h"
#include "engine/nrbf/Compare.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"

namespace engine::nrbf {
namespace {

TEST(RoundTrip, RandomGraphsComeBackTheSameAndRewriteToTheSameBytes) {
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(seed);
    const Graph g = RandomGraph(seed);
    auto bytes = Encode(g);
    ASSERT_TRUE(bytes) << bytes.error().Describe();
    auto back = Decode(*bytes);
    ASSERT_TRUE(back) << back.error().Describe();
    EXPECT_TRUE(SameGraph(g, *back));
    auto again = Encode(*back);
    ASSERT_TRUE(again) << again.error().Describe();
    // Byte equality also catches a writer whose output depends on how the graph was built in
    // memory.
    EXPECT_EQ(*again, *bytes);
  }
}

TEST(RoundTrip, SameGraphNoticesLostSharingAndChangedBits) {
  Graph shared;
  ObjectRef s = shared.AddString("x");
  // Both items refer to one string here, while the other graph holds two strings with equal text.
  shared.root = shared.Add(ArrayObject::Of(MemberType::OfString(), {s, s})).index;
  Graph copied;
  ObjectRef a = copied.AddString("x");
  ObjectRef b = copied.AddString("x");
  copied.root = copied.Add(ArrayObject::Of(MemberType::OfString(), {a, b})).index;
  EXPECT_FALSE(SameGraph(shared, copied));

  Graph plus;
  plus.root = plus.Add(ArrayObject::Of(MemberType::OfPrimitive(PrimitiveType::Single), {Primitive(0.0f)})).index;
  Graph minus;
  // 0.0f == -0.0f is true in C++, so only a comparison of the bits tells these apart.
  minus.root = minus.Add(ArrayObject::Of(MemberType::OfPrimitive(PrimitiveType::Single), {Primitive(-0.0f)})).index;
  EXPECT_FALSE(SameGraph(plus, minus));
  EXPECT_TRUE(SameGraph(plus, plus));
}

}  // namespace
}  // namespace engine::nrbf
