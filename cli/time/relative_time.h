#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "cli/time/iso_time.h"
#include "timeconv/date_parts.h"

namespace kelpalog {

// --since and --until given relative to now: "today", "yesterday", or "-N" and a unit, m
// (minutes), h (hours) or d (days) before now, as in "-30m", "-3h", "-7d".
struct RelativeWhen {
  enum class Kind { kToday, kYesterday, kAgo };
  Kind kind = Kind::kToday;
  std::int64_t seconds_ago = 0;  // kAgo: [0, 100 years]
};

std::optional<RelativeWhen> ParseRelativeWhen(std::string_view text);

// The instant a relative time stands for. Days are those of the stamps' zone. "now" is the
// system's time, or with --today (`today` set) the end of that day, so that runs with --today
// give the same output at any hour. "today" and "yesterday" are their days' first second, or
// with kEndOfDay their last, as for a bare date.
UnixSeconds ResolveWhen(const RelativeWhen& when, BareDate bare_date,
                        const std::optional<kelpa::DateParts>& today,
                        const kelpa::ZoneSettings& zone, UnixSeconds system_now);

}  // namespace kelpalog
