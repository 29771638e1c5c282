// BlockOutput against the string its writes make: every stretch of its bytes, taken as pieces of
// its blocks, whatever the writes' sizes against the block's, and the same once it is cleared and
// written again into the blocks it kept.

#include "cli/base/block_output.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kelpalog {
namespace {

constexpr std::size_t kBlock = 8;

std::string Joined(const std::vector<std::string_view>& pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text += piece;
  return text;
}

// Writes `sizes` bytes at a time and checks the pieces of every stretch of what was written.
void ExpectStretches(BlockOutput& out, const std::vector<std::size_t>& sizes) {
  std::string expected;
  char next = 'a';
  for (const std::size_t size : sizes) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes += next = next == 'z' ? 'a' : next + 1;
    out.Write(bytes);
    expected += bytes;
    ASSERT_EQ(out.size(), expected.size());
  }
  for (std::size_t from = 0; from <= expected.size(); ++from) {
    for (std::size_t to = from; to <= expected.size(); ++to) {
      std::vector<std::string_view> pieces;
      out.Pieces(from, to, pieces);
      ASSERT_EQ(Joined(pieces), expected.substr(from, to - from)) << from << ".." << to;
      for (const std::string_view piece : pieces) {
        EXPECT_FALSE(piece.empty()) << "an empty piece for " << from << ".." << to;
        EXPECT_LE(piece.size(), kBlock);
      }
    }
  }
}

TEST(BlockOutputTest, StretchesAcrossBlocks) {
  const std::vector<std::vector<std::size_t>> cases = {
      {},                  // nothing written
      {0, 0},              // empty writes
      {3, 5},              // fills the first block exactly
      {8, 8, 1},           // whole blocks, then one more byte
      {5, 6},              // a write that spans two blocks
      {2, 30, 0, 7, 1},    // a write over several blocks, then writes from inside one
      {kBlock - 1, 2, 1},  // spans from the last byte of a block
  };
  for (const auto& sizes : cases) {
    SCOPED_TRACE(testing::PrintToString(sizes));
    BlockOutput out(kBlock);
    ExpectStretches(out, sizes);
    out.Clear();
    EXPECT_EQ(out.size(), 0u);
    ExpectStretches(out, sizes);  // into the blocks kept
    out.Clear();
    ExpectStretches(out, {3, 40});  // past the blocks kept
  }
}

}  // namespace
}  // namespace kelpalog
