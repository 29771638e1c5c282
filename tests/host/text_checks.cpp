// TestBlock and GetDateTime on texts placed against unreadable pages, where a read outside the
// text faults.
#include <chrono>
#include <string>

#include "check.h"
#include "checks.h"
#include "guarded_text.h"
#include "timeconv/get_date_time.h"
#include "timeconv/platform.h"

namespace host {

using kelpa::testing::GuardedText;

// Counts the days since 1 January 1970 and adds the time of day, with no zone applied: 2 January
// 1970 00:00:01 gives 86400 + 1 = 86401. The 64-bit day count keeps the product from overflowing.
// The date must exist in the calendar.
std::int64_t CivilSeconds(int year, unsigned month, unsigned day, int hour, int minute,
                          int second) {
  const std::chrono::sys_days date =
      std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day};
  return std::int64_t{date.time_since_epoch().count()} * 86400 + hour * 3600 + minute * 60 + second;
}

// Stamps carry no year, so a month later than the current local one is taken from last year: in
// March, month 7 belongs to last year and month 3 to this one. Days are not compared, so a later
// day of the current month still counts as this year.
int YearOfStampMonth(unsigned month) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return month > now.wMonth ? now.wYear - 1 : now.wYear;
}

void CheckTestBlock(const Plugin& plugin) {
  BeginSection("TestBlock");
  struct Case {
    const char* name;
    std::string block;
    bool expected;
  };
  // The pair at 999 and 1000 fixes the reach of the marker look: offset 999 is the 1000th byte and
  // the last that counts. The pair ending in "abc\nx" and "abc\n" shows that at least one byte
  // must follow the stamp line.
  const Case cases[] = {
      {"the sample log", SampleLog(), true},
      {"stamp lines, no 0xE5 at all", "05/03 10:20:30 abc\r\n05/03 10:20:31 def\r\n", false},
      {"0xE5 at offset 999", std::string(999, 'x') + "\xE5\n05/03 10:20:30 abc\nx", true},
      {"0xE5 at offset 1000", std::string(1000, 'x') + "\xE5\n05/03 10:20:30 abc\nx", false},
      {"marker line, stamp line, one more byte", "\xE5\n05/03 10:20:30 abc\nx", true},
      {"the stamp line is the last line", "\xE5\n05/03 10:20:30 abc\n", false},
      {"lines ended by CR alone", "\xE5\r05/03 10:20:30 abc\rx\r", false},
      {"empty block", "", false},
  };
  for (const Case& c : cases) {
    // The terminator is the last readable byte: the marker look and the line walk must stop there.
    const GuardedText block(c.block, GuardedText::Guard::kAfterTerminator);
    const std::uint32_t eax = plugin.TestBlock(block.begin()).eax;
    // True is judged by the low byte alone, false by the whole register.
    if (c.expected) {
      CheckEqual(eax & 0xFF, 1, Format("%s: true", c.name));
    } else {
      CheckEqual(eax, 0, Format("%s: false", c.name));
    }
  }
}

// Checks each value twice. Comparing with the core shows whether the module passes on the core's
// result; comparing with CivilSeconds catches an error that both would share.
void CheckGetDateTime(const Plugin& plugin, const kelpa::ZoneSettings& zone) {
  BeginSection("GetDateTime");
  using Guard = GuardedText::Guard;
  struct Case {
    const char* name;
    std::string text;
    Guard guard;
    // Where the call points within the text. In "abc\r\n07/02 ..." the stamp line starts at 5, so
    // offset 12 is inside it and offset 4 is the line feed before it.
    std::size_t offset;
    // The texts write the day first, so "05/03" appears in the table as month 3, day 5.
    unsigned month, day;  // of the stamp found; month 0 for none
    int hour, minute, second;
  };
  // Months before April: the fixed daylight rule never applies, so the value is the civil time
  // plus the zone's offset.
  const Case cases[] = {
      {"first line, mid-line, after an unreadable page", "05/03 10:20:30 abc def\r\nnext\r\n",
       Guard::kBeforeStart, 18, 3, 5, 10, 20, 30},
      {"first line, at the stamp", "05/03 10:20:30 abc def\r\nnext\r\n", Guard::kBeforeStart, 0, 3,
       5, 10, 20, 30},
      {"first line without a stamp", "abc def 05/03 10:20:30 x\r\n05/03 10:20:31 y\r\n",
       Guard::kBeforeStart, 4, 0, 0, 0, 0, 0},
      {"second line, mid-line", "abc\r\n07/02 01:02:03 abc def\r\n", Guard::kBeforeStart, 12, 2, 7,
       1, 2, 3},
      {"on the line feed before a stamp line", "abc\r\n07/02 01:02:03 abc def\r\n",
       Guard::kBeforeStart, 4, 2, 7, 1, 2, 3},
      {"last line, text ends at an unreadable page", "x\n15/01 00:00:01 abc",
       Guard::kAfterTerminator, 10, 1, 15, 0, 0, 1},
      {"stamp line of 17 bytes at the end", "x\n15/01 00:00:01 ab", Guard::kAfterTerminator, 10, 0,
       0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const GuardedText text(c.text, c.guard);
    const auto value = static_cast<std::int32_t>(plugin.GetDateTime(text.at(c.offset)).eax);
    // The core is told where the text begins, while the module receives only a position. The
    // unreadable page before the text makes the module find that limit itself.
    CheckEqual(value,
               kelpa::GetDateTime(text.begin(), text.at(c.offset), zone, kelpa::SystemDateSource()),
               Format("%s: the core's value", c.name));
    // Month 0 is handled first because it is no calendar date. Otherwise the offset is added as it
    // stands: with seconds_west -10800, 10:20:30 is 37230 - 10800 = 26430 seconds into the day,
    // 07:20:30 UTC.
    const std::int64_t expected = c.month == 0 ? 0
                                               : CivilSeconds(YearOfStampMonth(c.month), c.month,
                                                              c.day, c.hour, c.minute, c.second) +
                                                     zone.seconds_west;
    CheckEqual(value, expected, Format("%s: %s", c.name, c.month == 0 ? "0" : "the stamp's time"));
  }
}

}  // namespace host
