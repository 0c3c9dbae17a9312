// Every stream in the committed fuzzing corpus (the worked save files, and every finding of the
// fuzzer) keeps the reader's and the writer's promise, in every build, without a fuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "Agreement.h"

namespace {
namespace fs = std::filesystem;
using namespace engine::nrbf;

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  for (const char* dir : {NRBF_CORPUS_DIR, NRBF_SAMPLE_DIR})
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(NrbfCorpus, ReaderAndWriterAgreeOnEveryStream) {
  auto files = CorpusFiles();
  ASSERT_GT(files.size(), 6u) << "the corpus holds the findings too";
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(nrbftest::Disagreement(bytes), "") << file.filename();
  }
}

TEST(NrbfCorpus, ARectangularArrayWithAZeroLengthIsEmptyForBoth) {
  // Lengths whose product overflows, but one of them is 0: no items, for the reader and the writer.
  ArrayObject a;
  a.shape = ArrayShape::Rectangular;
  a.lengths = {50331648, 255, 0};
  a.itemType = MemberType::OfPrimitive(PrimitiveType::Int32);
  Graph g;
  g.root = g.Add(std::move(a)).index;
  auto bytes = Encode(g);
  ASSERT_TRUE(bytes) << bytes.error().Describe();
  EXPECT_EQ(nrbftest::Disagreement(*bytes), "");
  auto back = Decode(*bytes);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->ArrayAt(ObjectRef{back->root})->items.empty());
}

}  // namespace
