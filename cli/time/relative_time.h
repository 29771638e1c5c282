#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "cli/time/iso_time.h"
#include "cli/time/time_zone.h"
#include "timeconv/date_parts.h"

namespace kelpalog {

// --since and --until given as a day of the stamps' zone or relative to now: a bare date
// "YYYY-MM-DD", "today", "yesterday", or "-N" and a unit, m (minutes), h (hours) or d (days)
// before now, as in "-30m", "-3h", "-7d".
struct RelativeWhen {
  enum class Kind { kToday, kYesterday, kAgo, kDate };
  Kind kind = Kind::kToday;
  std::int64_t seconds_ago = 0;  // kAgo: [0, 100 years]
  kelpa::DateParts date;         // kDate
};

std::optional<RelativeWhen> ParseRelativeWhen(std::string_view text);

// The instant a relative time stands for. Days are those of the stamps' zone. "now" is the
// system's time, or with --today (`today` set) the end of that day, so that runs with --today
// give the same output at any hour. "today" and "yesterday" are their days' first second, or
// with kEndOfDay their last, as for a bare date.
UnixSeconds ResolveWhen(const RelativeWhen& when, BareDate bare_date,
                        const std::optional<kelpa::DateParts>& today, const TimeZone& zone,
                        UnixSeconds system_now);

}  // namespace kelpalog
