#pragma once

#include <cstdint>

namespace kelpa::testing {

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar (Howard Hinnant's
// days_from_civil), so that expected results read as dates rather than counts of seconds.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) noexcept {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);                 // [0, 399]
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // [0, 365]
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;            // [0, 146096]
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// 0 for Sunday, 1 for Monday and so on; 1970-01-01 was a Thursday.
constexpr unsigned WeekdayFromDays(std::int64_t days) noexcept {
  return static_cast<unsigned>(days >= -4 ? (days + 4) % 7 : (days + 5) % 7 + 6);
}

// Calendar seconds of a UTC date and time, wrapped to 32 bits as the conversion wraps them.
constexpr std::int32_t Utc(std::int64_t year, unsigned month, unsigned day, unsigned hour = 0,
                           unsigned minute = 0, unsigned second = 0) noexcept {
  const std::int64_t seconds =
      DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds));
}

static_assert(Utc(1970, 1, 1) == 0);
static_assert(Utc(1980, 1, 1) == 315532800);
static_assert(Utc(2038, 1, 19, 3, 14, 7) == INT32_MAX);
static_assert(WeekdayFromDays(DaysFromCivil(1999, 4, 4)) == 0);
static_assert(WeekdayFromDays(DaysFromCivil(1969, 12, 28)) == 0);

}  // namespace kelpa::testing
