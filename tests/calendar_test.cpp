/*
 * Checks the conversion of a local date and time to signed 32-bit seconds from the start of 1970,
 * and the decision whether a given hour and day count as daylight time. The conversion tests build
 * a Local and a ZoneSettings and pass them through Convert, which narrows the fields and calls
 * LocalToCalendarSeconds; the table-driven ones go through ExpectConversions. Expected values come
 * mostly from Utc, and the daylight tests find their Sundays with DaysFromCivil and
 * WeekdayFromDays. The cases cover ordinary dates, both yearly switches, malformed fields and
 * years where the 32-bit count wraps. The tests share constants and helpers but no mutable state,
 * so they can run in any order.
 */
#include "timeconv/calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "civil_time.h"

namespace kelpa {
namespace {

using testing::DaysFromCivil;
using testing::Utc;
using testing::WeekdayFromDays;

// The first value is the seconds added to local time to reach UTC, so zones east of Greenwich are
// negative: 12:00 with -10800 becomes 09:00, and with 18000 it becomes 17:00. The second turns on
// the daylight rule, which takes off a further 3600 seconds on days when it applies.
constexpr ZoneSettings kUtc{0, false};
constexpr ZoneSettings kUtcDaylight{0, true};
constexpr ZoneSettings kMoscow{-10800, false};
constexpr ZoneSettings kMoscowDaylight{-10800, true};
constexpr ZoneSettings kNewYork{18000, false};

// A local date and time as the log writes it; fields are cut to the conversion's 8-bit fields.
struct Local {
  // Unlike the fields below, the year reaches the conversion at its full 32 bits, which the
  // extreme-year test depends on.
  std::int32_t year;
  int month;
  int day;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Month and day are narrowed to signed 8 bits and the clock fields to unsigned 8 bits, so a case
// must keep to -128..127 and 0..255. A value beyond that would quietly test another date: day 128
// would arrive as -128.
std::int32_t Convert(const Local& local, const ZoneSettings& zone, int hundredths = 0) {
  DateParts date;
  date.year = local.year;
  date.month = static_cast<std::int8_t>(local.month);
  date.day = static_cast<std::int8_t>(local.day);
  ClockParts clock;
  clock.hour = static_cast<std::uint8_t>(local.hour);
  clock.minute = static_cast<std::uint8_t>(local.minute);
  clock.second = static_cast<std::uint8_t>(local.second);
  clock.hundredths = static_cast<std::uint8_t>(hundredths);
  return LocalToCalendarSeconds(date, clock, zone);
}

// Rows are filled by position, so the order of the fields is part of every table. `what` labels a
// failing row, and `expected` is the count after wrapping to 32 bits.
struct ConversionCase {
  const char* what;
  Local local;
  ZoneSettings zone;
  std::int32_t expected;
};

// Takes a half-open range so tables of different lengths can share it. EXPECT_EQ lets the
// remaining rows run after a failure, and the trace, which lasts for one pass of the loop, names
// the row that failed.
void ExpectConversions(const ConversionCase* begin, const ConversionCase* end) {
  for (const ConversionCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->what);
    EXPECT_EQ(Convert(c->local, c->zone), c->expected);
  }
}

// The 1980 row is a fixed number: ten years with two leap days are 3652 days, times 86400 is
// 315532800. The June and January rows for the same daylight zone differ by the hour that the rule
// takes off: 12:00 gives 08:00 in summer and 09:00 in winter.
TEST(LocalToCalendarSeconds, ReadsLocalTimeInTheZone) {
  const ConversionCase cases[] = {
      {"epoch", {1970, 1, 1}, kUtc, 0},
      {"1980 starts a leap cycle", {1980, 1, 1}, kUtc, 315532800},
      {"1999", {1999, 1, 1}, kUtc, Utc(1999, 1, 1)},
      {"leap day", {2000, 2, 29, 12}, kUtc, Utc(2000, 2, 29, 12)},
      {"after a leap day", {2000, 3, 1}, kUtc, Utc(2000, 3, 1)},
      {"last second of 2037", {2037, 12, 31, 23, 59, 59}, kUtc, Utc(2037, 12, 31, 23, 59, 59)},
      {"last second that fits", {2038, 1, 19, 3, 14, 7}, kUtc, INT32_MAX},
      {"three hours east", {1999, 6, 15, 12}, kMoscow, Utc(1999, 6, 15, 9)},
      {"three hours east, summer", {1999, 6, 15, 12}, kMoscowDaylight, Utc(1999, 6, 15, 8)},
      {"five hours west", {1999, 6, 15, 12}, kNewYork, Utc(1999, 6, 15, 17)},
      {"daylight in winter changes nothing",
       {1999, 1, 15, 12},
       kMoscowDaylight,
       Utc(1999, 1, 15, 9)},
  };
  ExpectConversions(std::begin(cases), std::end(cases));
}

// A zero offset leaves the daylight hour as the sole difference in all rows but the last. In
// April, 01:30 stays and 02:30 loses an hour, so both give the same second. In October, 01:30
// becomes 00:30 while 02:30 stays, so the results jump ahead. The last row combines both parts:
// 12:00 plus five hours less one is 16:00.
TEST(LocalToCalendarSeconds, AppliesTheFixedDaylightRule) {
  const ConversionCase cases[] = {
      {"first Sunday in April, 01:30", {1999, 4, 4, 1, 30}, kUtcDaylight, Utc(1999, 4, 4, 1, 30)},
      {"skipped 02:30 is 01:30", {1999, 4, 4, 2, 30}, kUtcDaylight, Utc(1999, 4, 4, 1, 30)},
      {"first Sunday in April, 03:30", {1999, 4, 4, 3, 30}, kUtcDaylight, Utc(1999, 4, 4, 2, 30)},
      {"last Sunday in October, 00:30",
       {1999, 10, 31, 0, 30},
       kUtcDaylight,
       Utc(1999, 10, 30, 23, 30)},
      {"repeated 01:30 is the daylight one",
       {1999, 10, 31, 1, 30},
       kUtcDaylight,
       Utc(1999, 10, 31, 0, 30)},
      {"last Sunday in October, 02:30",
       {1999, 10, 31, 2, 30},
       kUtcDaylight,
       Utc(1999, 10, 31, 2, 30)},
      {"leap year, 01:00", {1996, 4, 7, 1}, kUtcDaylight, Utc(1996, 4, 7, 1)},
      {"leap year, 02:00", {1996, 4, 7, 2}, kUtcDaylight, Utc(1996, 4, 7, 1)},
      {"before 1987: last Sunday in April, 01:00",
       {1986, 4, 27, 1},
       kUtcDaylight,
       Utc(1986, 4, 27, 1)},
      {"before 1987: last Sunday in April, 02:00",
       {1986, 4, 27, 2},
       kUtcDaylight,
       Utc(1986, 4, 27, 1)},
      {"before 1987: early April is standard", {1986, 4, 6, 12}, kUtcDaylight, Utc(1986, 4, 6, 12)},
      {"1987: first Sunday in April", {1987, 4, 5, 2}, kUtcDaylight, Utc(1987, 4, 5, 1)},
      {"1987: late April", {1987, 4, 26, 12}, kUtcDaylight, Utc(1987, 4, 26, 11)},
      {"with an offset", {1999, 4, 7, 12}, ZoneSettings{18000, true}, Utc(1999, 4, 7, 16)},
  };
  ExpectConversions(std::begin(cases), std::end(cases));
}

// Days and clock fields carry over, while months below 1 count as January. Day 1 is the first, so
// day -128 lies 129 days before January 1, on August 25. For the row of 255s, 255 hours are 10
// days 15 hours, 255 minutes are 4:15:00 and 255 seconds are 0:04:15, which add up to January 11,
// 19:19:15.
TEST(LocalToCalendarSeconds, CountsOnOutOfRangeFields) {
  const ConversionCase cases[] = {
      {"month 13", {1999, 13, 1}, kUtc, Utc(2000, 1, 1)},
      {"month 13 of a leap year", {2000, 13, 1}, kUtc, Utc(2001, 1, 1)},
      {"month 0", {1999, 0, 5}, kUtc, Utc(1999, 1, 5)},
      {"month -128", {2000, -128, 5}, kUtc, Utc(2000, 1, 5)},
      {"day 0", {1999, 3, 0, 12}, kUtc, Utc(1999, 2, 28, 12)},
      {"February 29 of a common year", {1999, 2, 29}, kUtc, Utc(1999, 3, 1)},
      {"day 127", {1999, 1, 127}, kUtc, Utc(1999, 5, 7)},
      {"day -128", {1999, 1, -128}, kUtc, Utc(1998, 8, 25)},
      {"minute 60", {1999, 1, 1, 0, 60}, kUtc, Utc(1999, 1, 1, 1)},
      {"hour, minute and second 255",
       {1999, 1, 1, 255, 255, 255},
       kUtc,
       Utc(1999, 1, 11, 15 + 4, 15 + 4, 15)},
      {"day 32 of December is not daylight", {1999, 12, 32}, kUtcDaylight, Utc(2000, 1, 1)},
      {"day 0 of January is not daylight", {1999, 1, 0}, kUtcDaylight, Utc(1998, 12, 31)},
  };
  ExpectConversions(std::begin(cases), std::end(cases));
}

// 255 goes past any real hundredth, so even a malformed value must neither round up nor carry into
// the seconds.
TEST(LocalToCalendarSeconds, IgnoresHundredths) {
  const Local local{1999, 6, 15, 12, 34, 56};
  for (int hundredths : {1, 99, 255}) {
    EXPECT_EQ(Convert(local, kUtcDaylight, hundredths), Convert(local, kUtcDaylight, 0));
  }
}

// A malformed stamp can carry any month up to 127. The sum of month lengths stops at the table's
// end, so every month from 14 up converts like month 13, January of the next year.
TEST(LocalToCalendarSeconds, MonthsFromFourteenCountAsThirteen) {
  // A common and a leap year are paired with a plain and a daylight zone. Days 0 and -128 reach
  // back from January into the year before, so the carry is compared in both directions.
  for (std::int32_t year : {1999, 2000}) {
    for (const ZoneSettings& zone : {kUtc, kMoscowDaylight}) {
      for (int day : {1, 0, 127, -128}) {
        const std::int32_t thirteen = Convert({year, 13, day, 12}, zone);
        for (int month = 14; month <= 127; ++month) {
          SCOPED_TRACE(std::to_string(year) + " month " + std::to_string(month) + " day " +
                       std::to_string(day));
          EXPECT_EQ(Convert({year, month, day, 12}, zone), thirteen);
        }
      }
    }
  }
  // The loop compares months with each other, so it would also pass if month 13 itself were wrong.
  // These two lines tie the result to a real date.
  EXPECT_EQ(Convert({1999, 14, 1}, kUtc), Utc(2000, 1, 1));
  EXPECT_EQ(Convert({2000, 127, 1}, kUtc), Utc(2001, 1, 1));
}

// Outside 1970 to 2037 the count is still exact (every fourth year a leap year, which the
// Gregorian calendar agrees with from 1901 to 2099), wrapped to 32 bits.
TEST(LocalToCalendarSeconds, YearsOutsideTheRangeWrapTheExactCount) {
  // March 1 shows whether the leap day was counted, and December 31 whether the whole year was.
  // January 1, 1901 lies below INT32_MIN and wraps to a positive number, so the expected value has
  // to wrap the same way.
  for (std::int32_t year = 1901; year <= 2099; ++year) {
    SCOPED_TRACE(year);
    EXPECT_EQ(Convert({year, 1, 1}, kUtc), Utc(year, 1, 1));
    EXPECT_EQ(Convert({year, 3, 1, 12, 30, 15}, kUtc), Utc(year, 3, 1, 12, 30, 15));
    EXPECT_EQ(Convert({year, 12, 31, 23, 59, 59}, kMoscow), Utc(year, 12, 31, 20, 59, 59));
  }
  // The second before the epoch, then both sides of the wrap: the earliest second that fits, and
  // the one after INT32_MAX, which lands on INT32_MIN again.
  EXPECT_EQ(Convert({1969, 12, 31, 23, 59, 59}, kUtc), -1);
  EXPECT_EQ(Convert({1901, 12, 13, 20, 45, 52}, kUtc), INT32_MIN);
  EXPECT_EQ(Convert({2038, 1, 19, 3, 14, 8}, kUtc), INT32_MIN);
  EXPECT_EQ(Convert({1968, 2, 29}, kUtc), Utc(1968, 2, 29));
  // The four-year rule holds beyond: 2100 keeps its leap day.
  EXPECT_EQ(Convert({2100, 2, 29}, kUtc), Utc(2100, 3, 1));
  // One day later than the Gregorian date, because the day counted as February 29 has already
  // taken March 1.
  EXPECT_EQ(Convert({2100, 3, 1}, kUtc), Utc(2100, 3, 2));
}

// At the ends of the 32-bit year range nothing overflows before the wrap: the year's length and
// the four-year cycle still come out right, and the daylight test still sees months.
TEST(LocalToCalendarSeconds, ExtremeYearsStayConsistent) {
  constexpr std::uint32_t kDay = 86400;
  // Each group of four consecutive years covers every remainder by 4. The upper group stops at
  // INT32_MAX - 4 so that `year + 4` below cannot overflow in the test itself.
  for (std::int32_t year : {INT32_MIN, INT32_MIN + 1, INT32_MIN + 2, INT32_MIN + 3, -1, 0,
                            INT32_MAX - 7, INT32_MAX - 6, INT32_MAX - 5, INT32_MAX - 4}) {
    SCOPED_TRACE(year);
    const auto start = static_cast<std::uint32_t>(Convert({year, 1, 1}, kUtc));
    const auto next = static_cast<std::uint32_t>(Convert({year + 1, 1, 1}, kUtc));
    const auto cycle_later = static_cast<std::uint32_t>(Convert({year + 4, 1, 1}, kUtc));
    const std::uint32_t year_days = (year & 3) == 0 ? 366 : 365;
    // Unsigned subtraction gives the true distance even when the count wraps between the two
    // dates; signed subtraction could overflow there.
    EXPECT_EQ(next - start, year_days * kDay);
    EXPECT_EQ(cycle_later - start, 1461 * kDay);
    EXPECT_EQ(static_cast<std::uint32_t>(Convert({year, 13, 1}, kUtc)), next);
    EXPECT_EQ(Convert({year, 1, 15, 12}, kUtcDaylight), Convert({year, 1, 15, 12}, kUtc));
    EXPECT_EQ(static_cast<std::uint32_t>(Convert({year, 7, 15, 12}, kUtcDaylight)),
              static_cast<std::uint32_t>(Convert({year, 7, 15, 12}, kUtc)) - 3600u);
  }
}

// Counts from 0: January 1 is 0, and December 31 is 364, or 365 in a leap year. IsDaylightTime is
// given days in this form.
std::uint32_t DayOfYear(std::int32_t year, unsigned month, unsigned day) {
  return static_cast<std::uint32_t>(DaysFromCivil(year, month, day) - DaysFromCivil(year, 1, 1));
}

// The Sunday on or before the given day of the month.
std::uint32_t SundayOnOrBefore(std::int32_t year, unsigned month, unsigned day) {
  // Stepping back by the weekday reaches Sunday because Sunday is weekday 0. April 7, 1999 is day
  // 96 and a Wednesday, so 96 - 3 = 93, which is April 4.
  const std::int64_t days = DaysFromCivil(year, month, day);
  return DayOfYear(year, month, day) - WeekdayFromDays(days);
}

struct DaylightProbe {
  std::uint32_t day_of_year;
  std::uint32_t hour;
  bool expected;
};

// Every year of the range against an independent weekday count: daylight time begins at 2:00 on
// the first Sunday in April (the last Sunday in April before 1987) and ends at 2:00 on the last
// Sunday in October; the hour from 1:00 that October night counts as daylight time.
TEST(IsDaylightTime, SwitchesAtTwoOnTheRuleSundaysEveryYear) {
  for (std::int32_t year = 1970; year <= 2037; ++year) {
    // The Sunday on or before the 7th falls within the 1st to 7th, so it is the month's first; on
    // or before the 30th it is the last one in April.
    const std::uint32_t spring =
        year >= 1987 ? SundayOnOrBefore(year, 4, 7) : SundayOnOrBefore(year, 4, 30);
    const std::uint32_t autumn = SundayOnOrBefore(year, 10, 31);
    // Each switch is probed on the day before, in the hours on both sides of 2:00, and on the day
    // after. The fixed dates check that March and November stay outside and May to September
    // inside.
    const DaylightProbe probes[] = {
        {DayOfYear(year, 3, 31), 23, false},
        {spring - 1, 23, false},
        {spring, 1, false},
        {spring, 2, true},
        {spring + 1, 0, true},
        {DayOfYear(year, 5, 1), 0, true},
        {DayOfYear(year, 9, 30), 23, true},
        {autumn - 1, 23, true},
        {autumn, 1, true},
        {autumn, 2, false},
        {autumn + 1, 0, false},
        {DayOfYear(year, 11, 1), 0, false},
    };
    const auto n = static_cast<std::uint32_t>(year - 1970);
    for (const DaylightProbe& probe : probes) {
      SCOPED_TRACE(std::to_string(year) + " day " + std::to_string(probe.day_of_year) + " hour " +
                   std::to_string(probe.hour));
      EXPECT_EQ(IsDaylightTime(probe.hour, probe.day_of_year, n), probe.expected);
    }
  }
}

TEST(IsDaylightTime, DayCountsPastTheYearAreNotDaylight) {
  // The hour comes before the day here, the reverse of DaylightProbe. Both are plain unsigned
  // numbers, so a swapped pair would still compile.
  struct Case {
    const char* what;
    std::uint32_t hour;
    std::uint32_t day_of_year;
    std::uint32_t years_since_1970;
    bool expected;
  };
  // The late value 0xFFFFFFFF is -1 as unsigned, the day number of January 0. October 31 of a leap
  // year is day 304, the number that November 1 has in a common year, so the last two rows fail if
  // the leap day is ignored.
  const Case cases[] = {
      {"1999: day 365 is past December", 12, 365, 29, false},
      {"1996: day 365 is December 31", 12, 365, 26, false},
      {"1996: day 366", 12, 366, 26, false},
      {"a negative day counts as very late", 12, 0xFFFFFFFFu, 29, false},
      {"hour 255 on the April Sunday", 255, DayOfYear(1999, 4, 4), 29, true},
      {"hour 255 on the October Sunday", 255, DayOfYear(1999, 10, 31), 29, false},
      // A leap year whose last Sunday in October is the 31st: the leap day must not push that
      // day into November.
      {"1976: October 31, 01:00", 1, DayOfYear(1976, 10, 31), 6, true},
      {"2004: October 31, 01:00", 1, DayOfYear(2004, 10, 31), 34, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsDaylightTime(c.hour, c.day_of_year, c.years_since_1970), c.expected);
  }
}

}  // namespace
}  // namespace kelpa
