/*
 * Runs TestBlock over texts built from a stamp line and a marker byte. A block is accepted when
 * the marker lies in its first 1000 bytes and a stamp line, at the text's start or right after a
 * line feed, has a line feed and more text behind it. Both may share one line.
 */
#include "scan/test_block.h"

#include <gtest/gtest.h>

#include <string>

#include "scan/scan.h"
#include "text_bytes.h"

namespace kelpa {
namespace {

using testing::Text;

// Exactly 18 bytes, the fewest IsStampLine accepts.
const std::string kStampLine = "05/03 10:20:30 abc";
const std::string kMarker = "\xE5";

struct BlockCase {
  const char* what;
  std::string block;
  bool expected;
};

TEST(TestBlock, NeedsMarkerAndATestedStampLine) {
  // Longer than the 1000-byte window: the stamp line then starts at 1 + 1200 + 1 = 1202 and still
  // counts, as the window limits only the marker.
  const std::string far_filler(1200, 'x');
  // A stamp's 18 bytes may run across its line feed: 14 + 1 + 3 = 18 passes, 14 + 1 + 2 = 17 does
  // not.
  const BlockCase cases[] = {
      {"no marker", "x\n" + kStampLine + "\nmore", false},
      {"marker at 999", std::string(999, 'x') + kMarker + "\n" + kStampLine + "\nz", true},
      {"marker at 1000", std::string(1000, 'x') + kMarker + "\n" + kStampLine + "\nz", false},
      {"stamp line past the window", kMarker + far_filler + "\n" + kStampLine + "\nz", true},
      {"empty", "", false},
      {"only a stamp line", kStampLine + kMarker, false},
      {"only a stamp line and line feed", kStampLine + kMarker + "\n", false},
      {"stamp line then one byte", kMarker + "\n" + kStampLine + "\nz", true},
      {"stamp line then nothing", kMarker + "\n" + kStampLine + "\n", false},
      {"stamp line then empty line", kMarker + "\n" + kStampLine + "\n\n", true},
      {"marker in the stamp line", kStampLine + kMarker + "\nmore", true},
      {"CR LF lines", kMarker + "\r\n" + kStampLine + "\r\nz", true},
      {"CR only lines", kMarker + "\r" + kStampLine + "\rz", false},
      {"stamp after a space", kMarker + "\n " + kStampLine + "\nz", false},
      {"14-byte stamp, LF and three bytes", kMarker + "\n05/03 10:20:30\nabc", true},
      {"14-byte stamp, LF and two bytes", kMarker + "\n05/03 10:20:30\nab", false},
      {"marker then empty lines", kMarker + "\n\n\n\n", false},
      // The window ends at the terminator: a marker after it is not the text's.
      {"marker past the terminator", "x\n" + kStampLine + "\nz" + std::string(1, '\0') + kMarker,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary Text lives to the end of the full expression, so its bytes outlast the call.
    EXPECT_EQ(TestBlock(Text(c.block).begin()), c.expected);
  }
}

TEST(TestBlock, LeavesTheSearchStateAlone) {
  const Text text(kMarker + "\n" + kStampLine + "\nz");
  SearchStart state;
  state.last_search_start = text.at(3);
  EXPECT_TRUE(TestBlock(text.begin()));
  EXPECT_EQ(state.last_search_start, text.at(3));
}

}  // namespace
}  // namespace kelpa
