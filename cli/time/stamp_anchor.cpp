/*
 * Works out the two numbers that bound a log's last stamp, an anchor instant and a leeway past it.
 * StampLeeway takes the zone's offset at the anchor, so StampAnchor has to be called first.
 */
#include "cli/time/stamp_anchor.h"

#include <chrono>

namespace kelpalog {

UnixSeconds StampAnchor(const std::optional<kelpa::DateParts>& today, bool follow,
                        std::optional<std::int64_t> last_written, const TimeZone& zone,
                        UnixSeconds now) {
  if (today) {
    const std::chrono::year_month_day date{std::chrono::year{today->year},
                                           std::chrono::month{unsigned(today->month)},
                                           std::chrono::day{unsigned(today->day)}};
    // Adding the day through sys_days carries over month and year ends: 31/12/2023 gives
    // 01/01/2024.
    const std::chrono::sys_days next = std::chrono::sys_days{date} + std::chrono::days{1};
    const std::chrono::year_month_day next_date{next};
    kelpa::DateParts parts;
    parts.year = int(next_date.year());
    parts.month = static_cast<std::int8_t>(unsigned(next_date.month()));
    parts.day = static_cast<std::int8_t>(unsigned(next_date.day()));
    // One second before the next day's start is the day's last second, also on days of 23 or 25
    // hours.
    return DayStart(zone, parts) - 1;
  }
  if (follow || !last_written) return now;
  return *last_written < now ? *last_written : now;
}

UnixSeconds StampLeeway(bool zone_named, const TimeZone& zone, UnixSeconds anchor) {
  constexpr UnixSeconds kFarthestAhead = 14 * 3600;
  if (zone_named) return 0;
  // Read in a zone at UTC+3, a stamp may lie 14 - 3 = 11 hours past the anchor.
  const UnixSeconds ahead = kFarthestAhead - zone.SpanAt(anchor).east;
  return ahead > 0 ? ahead : 0;
}

}  // namespace kelpalog
