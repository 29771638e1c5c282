#include "timeconv/calendar.h"

#include <array>
#include <cstddef>

namespace kelpa {
namespace {

constexpr std::uint32_t kSecondsPerDay = 86400;
constexpr std::uint32_t kSecondsPerCommonYear = 365 * kSecondsPerDay;    // 31536000
constexpr std::uint32_t kSecondsPerLeapCycle = 1461 * kSecondsPerDay;    // 126230400
constexpr std::uint32_t kCalendarSecondsOf1980 = 315532800;              // 1980-01-01 00:00
constexpr std::uint32_t kAprilSeventhFrom1987 = DaysBeforeMonth[3] + 7;  // 97 in a leap year
constexpr std::uint32_t kAprilThirtiethBefore1987 = DaysBeforeMonth[4];  // 120 in a leap year
constexpr std::uint32_t kOctoberThirtyFirst = DaysBeforeMonth[10];       // 304 in a leap year

// Every year divisible by four: exact from 1901 to 2099, and the rule the log's writer used.
constexpr bool IsLeapYear(std::int64_t year) noexcept {
  return (year & 3) == 0;
}

// Days before the month, counted on past December; months from 14 up count as 13 (January of the
// next year), so no lookup passes the table. Months of 1 or less add nothing. The same as summing
// MonthLengths, looked up instead.
constexpr std::uint32_t DaysBeforeMonthCountingOn(std::int32_t month) noexcept {
  const std::int32_t months_before = month < 1 ? 0 : month > 13 ? 12 : month - 1;  // [0, 12]
  return std::uint32_t(DaysBeforeMonth[std::size_t(months_before)]);               // [0, 365]
}
static_assert(DaysBeforeMonthCountingOn(3) == 31u + 28u);

// 1 for January to 12 for December, 13 past the year's end (also for a negative day).
constexpr std::uint32_t CountMonthsStarted(std::uint32_t day_of_year) noexcept {
  std::uint32_t month = 0;
  for (std::int32_t days_before : DaysBeforeMonth) {
    if (std::uint32_t(days_before) <= day_of_year) ++month;
  }
  return month;  // [1, 13]
}

constexpr std::uint32_t kDaysInTable = std::uint32_t(DaysBeforeMonth[12]);  // 365
constexpr auto kMonthOfDay = [] {
  std::array<std::uint8_t, kDaysInTable> months{};
  for (std::uint32_t day = 0; day < kDaysInTable; ++day) {
    months[day] = static_cast<std::uint8_t>(CountMonthsStarted(day));
  }
  return months;
}();

// Looked up: counting the months costs a dozen compares on every stamp of a walk.
constexpr std::uint32_t MonthOfDay(std::uint32_t day_of_year) noexcept {
  return day_of_year < kDaysInTable ? kMonthOfDay[day_of_year] : 13u;
}
static_assert(MonthOfDay(0) == 1 && MonthOfDay(364) == 12 && MonthOfDay(365) == 13);
static_assert(MonthOfDay(0xFFFFFFFFu) == CountMonthsStarted(0xFFFFFFFFu));

}  // namespace

bool IsDaylightTime(std::uint32_t hour, std::uint32_t day_of_year,
                    std::uint32_t years_since_1970) noexcept {
  const std::uint32_t n = years_since_1970;
  const bool leap = ((n + 2) & 3) == 0;  // 1970 + n divisible by 4
  const std::uint32_t t = (leap && day_of_year >= 59) ? day_of_year - 1 : day_of_year;
  const std::uint32_t month = MonthOfDay(t);
  if (month < 4 || month > 10) return false;
  if (month > 4 && month < 10) return true;

  std::uint32_t last_day = month == 10 ? kOctoberThirtyFirst
                           : n > 16    ? kAprilSeventhFrom1987
                                       : kAprilThirtiethBefore1987;
  if (!leap) --last_day;
  const std::uint32_t leap_days_before = (n + 1) / 4;
  // 1970-01-01 was a Thursday, hence the 4; 0 is Sunday. Wraps for years before 1970.
  const std::uint32_t weekday = (last_day + leap_days_before + 365u * n + 4u) % 7u;  // [0, 6]
  const std::uint32_t sunday = last_day - weekday;

  if (month == 4) return day_of_year > sunday || (day_of_year == sunday && hour >= 2);
  return day_of_year < sunday || (day_of_year == sunday && hour < 2);
}

std::int32_t LocalToCalendarSeconds(const DateParts& date, const ClockParts& clock,
                                    const ZoneSettings& zone) noexcept {
  // Outside 1970 to 2037 the result is the exact count wrapped modulo 2^32; the year arithmetic
  // is done in 64 bits so that no year, however wild, overflows before the wrap.
  const std::int64_t year = date.year;
  const std::int64_t cycles = (year - 1980) >= 0 ? (year - 1980) / 4 : -((1980 - year + 3) / 4);
  const std::int64_t year_in_cycle = (year - 1980) - 4 * cycles;  // [0, 3]
  std::uint32_t base = std::uint32_t(zone.seconds_west) + kCalendarSecondsOf1980 +
                       std::uint32_t(cycles) * kSecondsPerLeapCycle +
                       std::uint32_t(year_in_cycle) * kSecondsPerCommonYear;
  if (year_in_cycle != 0) base += kSecondsPerDay;

  std::uint32_t day_of_year = DaysBeforeMonthCountingOn(date.month) + std::uint32_t(date.day) - 1u;
  if (date.month > 2 && IsLeapYear(year)) ++day_of_year;

  std::uint32_t hours = day_of_year * 24u + clock.hour;
  if (zone.daylight && IsDaylightTime(clock.hour, day_of_year, std::uint32_t(year) - 1970u)) {
    --hours;
  }
  return static_cast<std::int32_t>(base + hours * 3600u + clock.minute * 60u + clock.second);
}

}  // namespace kelpa
