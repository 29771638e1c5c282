#include "scan/scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "in_both_layouts.h"
#include "text_bytes.h"

namespace kelpa {
namespace {

using testing::Text;

struct NumberCase {
  std::string text;
  std::int32_t expected;
};

TEST(ReadNumber, ReadsSignedDecimalAfterWhiteSpace) {
  const NumberCase cases[] = {
      {"123", 123},
      {"  42x", 42},
      {"\t\n\v\f\r 7", 7},
      {"\n12", 12},
      {"-15", -15},
      {"+15", 15},
      {"- 5", 0},
      {"+-5", 0},
      {"007", 7},
      {"-0", 0},
      {"12:", 12},
      {"", 0},
      {"x5", 0},
      {"\x85"
       "5",
       0},
      {"\xA0"
       "5",
       0},
      {"\x1F"
       "5",
       0},
      {"\x7F"
       "5",
       0},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MIN},
      {"4294967295", -1},
      {"4294967296", 0},
      {"-2147483648", INT32_MIN},
      // 10^20 - 1 modulo 2^32 is 1661992959.
      {"99999999999999999999", 1661992959},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadNumber(Text(c.text).begin()), c.expected);
  }
}

// The byte loop that defines ReadNumber for a run of digits.
std::int32_t DigitsValue(const std::string& digits) {
  std::uint32_t value = 0;
  for (const char digit : digits) value = value * 10u + unsigned(digit - '0');
  return static_cast<std::int32_t>(value);
}

// Numbers of every length up to past the widest read at once, with each kind of byte after
// them, both where the bytes after them lie in the same page and where the page ends right after
// the terminator.
TEST(ReadNumber, ReadsEveryLengthOfDigitsLikeTheByteLoop) {
  const std::string digit_runs[] = {"98765432109876543210", "00000000000000000001",
                                    "10000000000000000000"};
  const std::string endings[] = {"", "x", "\xB0", "/5", ":", " 7"};
  for (const std::string& run : digit_runs) {
    for (std::size_t length = 1; length <= run.size(); ++length) {
      const std::string digits = run.substr(0, length);
      for (const std::string& ending : endings) {
        SCOPED_TRACE(digits + ending);
        testing::InBothLayouts(digits + ending, [&](const testing::GuardedText& text) {
          EXPECT_EQ(ReadNumber(text.begin()), DigitsValue(digits));
        });
      }
    }
  }
}

TEST(ReadClock, ReadsHourMinutesSecondsAtFixedOffsets) {
  const NumberCase cases[] = {
      {"1:23:45", 1 * 3600 + 23 * 60 + 45},
      {"0:00:15", 15},
      {"01:23:45", 3600},
      {"12:34:56", 12 * 3600},
      {"0:1:2", 60},
      {" 1:23:45", 3600},
      {"1:-2:-3", 3600 - 2 * 60 - 3},
      // A short text: fields that start at or past the terminator read as 0.
      {"", 0},
      {"7", 7 * 3600},
      {"7:", 7 * 3600},
      {"7:3", 7 * 3600 + 3 * 60},
      {"7:30:", 7 * 3600 + 30 * 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadClock(Text(c.text).begin()), c.expected);
  }
}

// Offsets returned by successive StepToChar calls, each fed the previous result.
std::vector<std::size_t> FeedBack(const Text& text, std::size_t start, unsigned char wanted,
                                  int calls, SearchStart& state) {
  std::vector<std::size_t> offsets;
  TextPos pos = text.at(start);
  for (int i = 0; i < calls; ++i) {
    pos = StepToChar(state, pos, wanted);
    offsets.push_back(text.offset_of(pos));
  }
  return offsets;
}

TEST(StepToChar, FeedingResultsBackPassesEveryOccurrence) {
  const Text text("ab/cd//ef/");
  SearchStart state;
  EXPECT_EQ(FeedBack(text, 0, '/', 10, state),
            (std::vector<std::size_t>{2, 2, 5, 5, 6, 9, 9, 10, 10, 10}));
}

TEST(StepToChar, OneFixedPositionAlternates) {
  const Text text("ab/cd//ef/");
  SearchStart state;
  std::vector<std::size_t> offsets;
  for (int i = 0; i < 4; ++i) offsets.push_back(text.offset_of(StepToChar(state, text.at(2), '/')));
  EXPECT_EQ(offsets, (std::vector<std::size_t>{2, 5, 2, 5}));
}

TEST(StepToChar, RemembersWhereItStartedAcrossTexts) {
  const Text text("ab/cd");
  SearchStart state;
  EXPECT_EQ(StepToChar(state, text.at(0), 'q'), text.at(5));
  EXPECT_EQ(StepToChar(state, text.at(5), 'q'), text.at(5));
  EXPECT_EQ(state.last_search_start, text.at(5));
  // A different remembered start: a wanted byte at pos is found at pos itself.
  state.last_search_start = text.at(1);
  EXPECT_EQ(StepToChar(state, text.at(2), '/'), text.at(2));
  EXPECT_EQ(state.last_search_start, text.at(2));
  // Only all eight bits match.
  const Text high("a\xFE\x7E");
  EXPECT_EQ(StepToChar(state, high.at(0), 0x7E), high.at(2));
  EXPECT_EQ(StepToChar(state, high.at(0), 0xFE), high.at(1));
}

struct StampCase {
  std::string text;
  bool expected;
};

TEST(IsStampLine, TestsShapeAndEighteenBytes) {
  const StampCase cases[] = {
      {"05/03 10:20:30 abc", true},
      {"05/03 10:20:30 ab", false},
      {"05/03 10:20:30\nabc", true},
      {"05/03 10:20:30\nab", false},
      {"x5/03 10:20:30 abc", false},
      {"\xB5"
       "5/03 10:20:30 abc",
       false},
      {"0\xFF/03 10:20:30 abc", true},
      {"05-03 10:20:30 abc", false},
      {"05/03_10:20:30 abc", false},
      {"05/03 10.20:30 abc", false},
      {"05/03 10:20.30 abc", false},
      {"05/ab xx:yy:zz abc", true},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsStampLine(Text(c.text).begin()), c.expected);
  }
}

}  // namespace
}  // namespace kelpa
