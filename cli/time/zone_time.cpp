/*
 * Turns UTC instants into a zone's wall-clock readings with plain second counts: a local time is
 * held as if it were UTC, so the chrono calendar can split it. InZone chooses the offset and
 * LocalDate builds on its result, while LocalMidnight goes the other way through the core's
 * conversion. No state is kept between calls.
 */
#include "cli/time/zone_time.h"

#include <chrono>

#include "timeconv/calendar.h"

namespace kelpalog {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::sys_seconds;
using std::chrono::year_month_day;

constexpr std::int32_t kDaylightShift = 3600;

struct LocalParts {
  year_month_day date;
  std::uint32_t day_of_year;  // [0, 365]
  std::uint32_t hour;         // [0, 23]
};

// Floors rather than truncates, so times before 1970 fall on the right day: -1 gives 31 December
// 1969, day 364, hour 23.
LocalParts Split(UnixSeconds local) {
  const sys_seconds instant{std::chrono::seconds{local}};
  const sys_days day = std::chrono::floor<days>(instant);
  const year_month_day date{day};
  const sys_days new_year{date.year() / std::chrono::January / 1};
  return {date, static_cast<std::uint32_t>((day - new_year).count()),
          static_cast<std::uint32_t>((instant - day).count() / 3600)};
}

bool InDaylightSpan(UnixSeconds local) {
  const LocalParts parts = Split(local);
  // The rule takes years counted from 1970: 2024 goes in as 54.
  return kelpa::IsDaylightTime(parts.hour, parts.day_of_year,
                               static_cast<std::uint32_t>(int(parts.date.year()) - 1970));
}

}  // namespace

ZonedTime InZone(UnixSeconds utc, const kelpa::ZoneSettings& zone) {
  const UnixSeconds standard = utc - zone.seconds_west;
  if (zone.daylight) {
    // The rule's start is read on the standard clock (at 2:00 it jumps to 3:00) and its end on
    // the daylight clock (at 2:00 it goes back to 1:00): an instant is in summer time when both
    // its readings fall inside the rule's span.
    const UnixSeconds summer = standard + kDaylightShift;
    // On the autumn day, standard 0:59 gives 1:59, still summer; standard 1:00 gives 2:00, outside
    // the span, so the clock shows 1:00 again.
    if (InDaylightSpan(standard) && InDaylightSpan(summer)) {
      return {summer, -zone.seconds_west + kDaylightShift};
    }
  }
  return {standard, -zone.seconds_west};
}

kelpa::DateParts LocalDate(UnixSeconds utc, const kelpa::ZoneSettings& zone) {
  const year_month_day date = Split(InZone(utc, zone).local).date;
  kelpa::DateParts parts;
  parts.year = int(date.year());
  parts.month = static_cast<std::int8_t>(unsigned(date.month()));
  parts.day = static_cast<std::int8_t>(unsigned(date.day()));
  return parts;
}

UnixSeconds LocalMidnight(const kelpa::DateParts& date, const kelpa::ZoneSettings& zone) {
  return kelpa::LocalToCalendarSeconds(date, kelpa::ClockParts{}, zone);
}

// Writes exactly six characters and no NUL; the caller provides the room and continues from the
// returned position.
char* PutUtcOffset(char* at, std::int32_t east) {
  *at++ = east < 0 ? '-' : '+';
  // Negated as unsigned, since negating INT32_MIN as signed would overflow.
  const std::uint32_t magnitude =
      east < 0 ? 0u - static_cast<std::uint32_t>(east) : static_cast<std::uint32_t>(east);
  // The remainder keeps hours to two digits; odd seconds are dropped. -19800 gives 5 and 30,
  // "-05:30".
  const std::uint32_t hours = magnitude / 3600 % 100;  // [0, 99]
  const std::uint32_t minutes = magnitude / 60 % 60;
  *at++ = static_cast<char>('0' + hours / 10);
  *at++ = static_cast<char>('0' + hours % 10);
  *at++ = ':';
  *at++ = static_cast<char>('0' + minutes / 10);
  *at++ = static_cast<char>('0' + minutes % 10);
  return at;
}

}  // namespace kelpalog
