/*
 * Tables of texts and offsets pin down how a position in a log leads to its stamp line, and how
 * that stamp becomes a number of seconds. The search is tried with a known text start, then with a
 * bound that a callback supplies on demand; the conversion tests add today's date and the zone.
 * Rows hold offsets, which become pointers only once a GuardedText has placed the text. Call
 * counters check that both callbacks, for the bound and for today's date, run only when their
 * answer is needed.
 */
#include "timeconv/get_date_time.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "civil_time.h"
#include "guarded_text.h"
#include "in_both_layouts.h"

namespace kelpa {
namespace {

using testing::GuardedText;
using testing::InBothLayouts;
using testing::Utc;

// Stands for a null result: no text is long enough for SIZE_MAX to be a real offset in it.
constexpr std::size_t kNone = SIZE_MAX;

struct LineStartCase {
  const char* what;
  std::string text;
  std::size_t pos;
  std::size_t expected;  // kNone for no stamp
};

TEST(FindStampLineStart, TriesPosThenTheStartOfItsLine) {
  const std::string stamp = "31/12 23:59:59";
  // In the first rows x is at 0, its line feed at 1, the stamp at 2 to 15, " abc" at 16 to 19 and
  // the next line feed at 20. A line feed at pos leads on to the line after it: 1 gives 2, but 20
  // leads to "next" and gives none. The stamp's 14 bytes need 4 more before the terminator, and a
  // line feed may be one of them.
  const LineStartCase cases[] = {
      {"at the stamp", "x\n" + stamp + " abc\nnext", 2, 2},
      {"in the middle of the line", "x\n" + stamp + " abc\nnext", 10, 2},
      {"at the line end", "x\n" + stamp + " abc\nnext", 19, 2},
      {"on the line feed before the line", "x\n" + stamp + " abc\nnext", 1, 2},
      {"on the line feed that ends a stamp line", "x\n" + stamp + " abc\nnext", 20, kNone},
      {"on a line without a stamp", "x\n" + stamp + " abc\nnext", 23, kNone},
      {"at the terminator", "x\n" + stamp + " abc", 20, 2},
      {"carriage return belongs to the line before", "x\r\n" + stamp + " abc\r\n", 12, 3},
      {"a stamp in the middle of a line is found only at pos", "x\nab " + stamp + " abc", 5, 5},
      {"a stamp in the middle of a line is not the line's", "x\nab " + stamp + " abc", 9, kNone},
      {"17 bytes of line", "x\n" + stamp + " ab", 10, kNone},
      {"18 bytes of line", "x\n" + stamp + " abc", 10, 2},
      {"14-byte stamp, line feed and three bytes", "x\n" + stamp + "\nabc", 10, 2},
      // The text's first byte is a line start; nothing before it is read.
      {"first line", stamp + " abc\nnext", 7, 0},
      {"first line without a stamp", "x" + stamp + " abc", 7, kNone},
      {"first byte", "x" + stamp + " abc", 0, kNone},
      // A NUL cannot be text, so the look back ends after it.
      {"stamp after a NUL", "\n01/01 00:00:00 abc" + std::string(1, '\0') + stamp + " abc", 25, 20},
      {"no stamp after a NUL", "\n01/01 00:00:00 abc" + std::string(1, '\0') + "xyz", 22, kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InBothLayouts(c.text, [&](const GuardedText& text) {
      const TextPos found = FindStampLineStart(text.begin(), text.at(c.pos));
      EXPECT_EQ(found == nullptr ? kNone : text.offset_of(found), c.expected);
    });
  }
}

// The bound a caller that does not know its text's start asks for, and how often it asked.
TextPos far_bound = nullptr;
int far_queries = 0;
// The callback gets no context of its own, so the row's answer and the count travel through the
// two globals.
TextPos AskFarBound(TextPos) noexcept {
  ++far_queries;
  return far_bound;
}

struct NearStartCase {
  const char* what;
  std::string text;
  std::size_t near_start;
  std::size_t pos;
  std::size_t far;  // kNone: the query fails and answers pos
  std::size_t expected;
  int queries;
};

TEST(FindStampLineStart, AsksForAFartherBoundOnlyWhenTheLookReachesTheNearOne) {
  const std::string line = "x\n31/12 23:59:59 abc\nnext";  // the stamp line starts at 2
  // The line feed before the stamp is at 1. From pos 10 with the near bound at 1, the look back
  // sees that line feed and asks nothing. With the bound at 2 it stops at the stamp without having
  // seen what comes before, so it must ask once, and the answer 0 lets it confirm the line start.
  const NearStartCase cases[] = {
      {"stamp at pos", line, 2, 2, 0, 2, 0},
      {"line feed at pos", line, 1, 1, 0, 2, 0},
      {"line starts after the near bound", line, 1, 10, 0, 2, 0},
      {"line starts before the near bound", line, 5, 10, 0, 2, 1},
      {"line feed just before the near bound", line, 2, 10, 0, 2, 1},
      {"pos is the near bound", line, 10, 10, 0, 2, 1},
      {"first line of the text", line.substr(2), 7, 10, 0, 0, 1},
      {"the far bound is no lower", line, 5, 10, kNone, kNone, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The text starts a readable page: a look past the far bound would fault.
    const GuardedText text = GuardedText::StartingAtGuard(c.text);
    far_bound = c.far == kNone ? text.at(c.pos) : text.at(c.far);
    // The count is shared by all rows, so without this reset a row would also count its
    // predecessors' queries.
    far_queries = 0;
    const TextPos found = FindStampLineStart(text.at(c.near_start), &AskFarBound, text.at(c.pos));
    EXPECT_EQ(found == nullptr ? kNone : text.offset_of(found), c.expected);
    EXPECT_EQ(far_queries, c.queries);
  }
}

// Sets the members by name, so the year, month, day order used in the tables does not depend on
// how DateParts declares them.
constexpr DateParts Today(std::int32_t year, int month, int day) {
  DateParts date;
  date.year = year;
  date.month = static_cast<std::int8_t>(month);
  date.day = static_cast<std::int8_t>(day);
  return date;
}

// With no offset and no daylight saving, the expected time is simply the Utc of the fields as
// read.
constexpr ZoneSettings kUtc{0, false};

// The zone stays last because rows are filled in member order and most leave it out to get kUtc.
struct StampCase {
  const char* what;
  DateParts today;
  std::string text;
  std::size_t pos;
  std::int32_t expected;
  ZoneSettings zone = kUtc;
};

TEST(GetDateTime, TakesTheYearFromTodayAndTheLowBitsOfEachField) {
  const std::string line = "\n31/12 23:59:59 abc\n";
  // An expected 0 means no stamp. A month after today's belongs to last year, while a later day of
  // the same month does not. Hour -1 keeps its low 8 bits, 255, which is 10 days and 15 hours, so
  // 1 January becomes 11 January 15:00. Likewise 59123 - 230 * 256 = 243 seconds, or 4:03. In the
  // last row 12:00 plus 18000 seconds is 17:00, less the daylight hour 16:00.
  const StampCase cases[] = {
      {"at the stamp", Today(2000, 1, 1), line, 1, Utc(1999, 12, 31, 23, 59, 59)},
      {"in the line", Today(2000, 1, 1), line, 9, Utc(1999, 12, 31, 23, 59, 59)},
      {"on the line feed before", Today(2000, 1, 1), line, 0, Utc(1999, 12, 31, 23, 59, 59)},
      {"later day of this month", Today(1999, 3, 5), "\n15/03 10:00:00 abc", 5,
       Utc(1999, 3, 15, 10)},
      {"later month is last year", Today(1999, 3, 5), "\n15/04 10:00:00 abc", 5,
       Utc(1998, 4, 15, 10)},
      {"day 0", Today(1999, 6, 15), "\n00/01 12:00:00 abc", 5, Utc(1998, 12, 31, 12)},
      {"month 13 is last year's 13th, this January", Today(1999, 6, 15), "\n01/13 00:00:00 abc", 5,
       Utc(1999, 1, 1)},
      {"month 0", Today(1999, 6, 15), "\n01/00 00:00:00 abc", 5, Utc(1999, 1, 1)},
      {"month -1", Today(1999, 6, 15), "\n01/-1 00:00:00 abc", 5, Utc(1999, 1, 1)},
      {"hour -1 is 255", Today(1999, 6, 15), "\n01/01 -1:00:00 abc", 5, Utc(1999, 1, 11, 15)},
      {"minute -1 is 255", Today(1999, 6, 15), "\n01/01 00:-1:00 abc", 5, Utc(1999, 1, 1, 4, 15)},
      {"seconds run on into digits, 59123 keeps 243", Today(1999, 6, 15), "\n01/01 00:00:59123 abc",
       5, Utc(1999, 1, 1, 0, 4, 3)},
      {"letters end every field", Today(1999, 6, 15), "\n1x/0y 1z:0w:0v abc", 5,
       Utc(1999, 1, 1, 1)},
      {"17 bytes", Today(1999, 6, 15), "\n01/01 00:00:00 ab", 5, 0},
      {"18 bytes", Today(1999, 6, 15), "\n01/01 00:00:00 abc", 5, Utc(1999, 1, 1)},
      {"no stamp on the line", Today(1999, 6, 15), "\n01/01 00:00:00 abc\nno stamp here", 25, 0},
      {"first line of the text", Today(1999, 6, 15), "01/01 00:00:00 abc", 9, Utc(1999, 1, 1)},
      {"zone and daylight", Today(1999, 6, 15), "\n07/04 12:00:00 abc", 5, Utc(1999, 4, 7, 16),
       ZoneSettings{18000, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InBothLayouts(c.text, [&](const GuardedText& text) {
      EXPECT_EQ(GetDateTime(text.begin(), text.at(c.pos), c.zone, DateSource::Fixed(c.today)),
                c.expected);
    });
  }
}

// The callback sees its context through a const pointer, so the count must be mutable to be raised
// there.
struct CountingToday {
  mutable int calls = 0;
  DateParts date = Today(1999, 6, 15);
};

DateParts CountCall(const void* context) noexcept {
  const auto& today = *static_cast<const CountingToday*>(context);
  ++today.calls;
  return today.date;
}

TEST(GetDateTime, AsksForTodayOnlyWhenAStampIsFound) {
  const CountingToday today;
  // The source is given the address of today, not a copy, so the calls can be read from today
  // afterwards.
  const DateSource source(CountCall, &today);
  const auto text = GuardedText::EndingAtGuard("\n01/01 00:00:00 abc\nno stamp here");
  // Offset 25 lies in the second line, which has no stamp. This search comes first because the
  // count is not reset: it must still be 0 before the successful one raises it to 1.
  EXPECT_EQ(GetDateTime(text.begin(), text.at(25), kUtc, source), 0);
  EXPECT_EQ(today.calls, 0);
  EXPECT_EQ(GetDateTime(text.begin(), text.at(5), kUtc, source), Utc(1999, 1, 1));
  EXPECT_EQ(today.calls, 1);
}

}  // namespace
}  // namespace kelpa
