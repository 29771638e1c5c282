#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "cli/time/iso_time.h"
#include "cli/time/time_zone.h"
#include "timeconv/date_parts.h"

namespace kelpalog {

// --since and --until given as a time of the stamps' zone or relative to now: a bare date
// "YYYY-MM-DD", a date-time without an offset "YYYY-MM-DDThh:mm[:ss]" (a wall-clock time of the
// zone), "today", "yesterday", or "-N" and a unit, m (minutes), h (hours) or d (days) before
// now, as in "-30m", "-3h", "-7d".
struct RelativeWhen {
  enum class Kind { kToday, kYesterday, kAgo, kDate, kWallClock };
  Kind kind = Kind::kToday;
  std::int64_t seconds_ago = 0;  // kAgo: [0, 100 years]
  kelpa::DateParts date;         // kDate
  UnixSeconds wall = 0;          // kWallClock: the date and time counted as if they were UTC
};

std::optional<RelativeWhen> ParseRelativeWhen(std::string_view text);

// The instant a relative time stands for. Days and wall-clock times are those of the stamps'
// zone, a time that its clocks skip or repeat read as the stamps are (TimeZone::FromLocal).
// "now" is the system's time, or with --today (`today` set) the end of that day, so that runs
// with --today give the same output at any hour. "today" and "yesterday" are their days' first
// second, or with kEndOfDay their last, as for a bare date.
UnixSeconds ResolveWhen(const RelativeWhen& when, BareDate bare_date,
                        const std::optional<kelpa::DateParts>& today, const TimeZone& zone,
                        UnixSeconds system_now);

}  // namespace kelpalog
