/*
 * Resolves times given relative to now or to a zone in two steps. ParseRelativeWhen only
 * classifies the text and needs neither clock nor zone; ResolveWhen later turns the result into
 * Unix seconds, once the zone and today's date are known. Text with its own offset is refused by
 * the first step, since ParseIsoInstant reads it.
 */
#include "cli/time/relative_time.h"

#include <charconv>
#include <chrono>

namespace kelpalog {
namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr std::int64_t kMostSecondsAgo = std::int64_t{100} * 366 * 86400;

// Goes through a day count so that months and years carry: 2025-12-31 plus 1 is 2026-01-01.
kelpa::DateParts AddDays(const kelpa::DateParts& date, int count) {
  const year_month_day moved{sys_days{year_month_day{std::chrono::year{date.year},
                                                     std::chrono::month{unsigned(date.month)},
                                                     std::chrono::day{unsigned(date.day)}}} +
                             std::chrono::days{count}};
  kelpa::DateParts parts;
  parts.year = int(moved.year());
  parts.month = static_cast<std::int8_t>(unsigned(moved.month()));
  parts.day = static_cast<std::int8_t>(unsigned(moved.day()));
  return parts;
}

}  // namespace

std::optional<RelativeWhen> ParseRelativeWhen(std::string_view text) {
  if (text == "today") return RelativeWhen{RelativeWhen::Kind::kToday, 0, {}};
  if (text == "yesterday") return RelativeWhen{RelativeWhen::Kind::kYesterday, 0, {}};
  if (const auto date = ParseIsoDate(text))
    return RelativeWhen{RelativeWhen::Kind::kDate, 0, *date};
  if (const auto written = ParseIsoDateTime(text)) {
    if (written->east) return std::nullopt;  // an instant, which needs no zone
    return RelativeWhen{RelativeWhen::Kind::kWallClock, 0, {}, written->wall};
  }
  // The shortest form is a '-', one digit and a unit, as in "-5m".
  if (text.size() < 3 || text.front() != '-') return std::nullopt;
  std::int64_t unit = 0;
  switch (text.back()) {
    case 'm':
      unit = 60;
      break;
    case 'h':
      unit = 3600;
      break;
    case 'd':
      unit = 86400;
      break;
    default:
      return std::nullopt;
  }
  const std::string_view digits = text.substr(1, text.size() - 2);
  std::int64_t count = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  // The limit is divided by the unit before anything is multiplied, so count * unit cannot
  // overflow: "-36600d" is the longest span in days. Digits must fill the whole middle, so "-1.5h"
  // is refused.
  if (error != std::errc() || end != digits.data() + digits.size() || count < 0 ||
      count > kMostSecondsAgo / unit) {
    return std::nullopt;
  }
  return RelativeWhen{RelativeWhen::Kind::kAgo, count * unit, {}};
}

UnixSeconds ResolveWhen(const RelativeWhen& when, BareDate bare_date,
                        const std::optional<kelpa::DateParts>& today, const TimeZone& zone,
                        UnixSeconds system_now) {
  const kelpa::DateParts day = today ? *today : LocalDate(zone, system_now);
  switch (when.kind) {
    case RelativeWhen::Kind::kWallClock:
      return zone.FromLocal(when.wall);
    case RelativeWhen::Kind::kAgo: {
      // A given today has no time of day, so its last second serves as now.
      const UnixSeconds now = today ? DayStart(zone, AddDays(day, 1)) - 1 : system_now;
      return now - when.seconds_ago;
    }
    case RelativeWhen::Kind::kToday:
    case RelativeWhen::Kind::kYesterday:
    case RelativeWhen::Kind::kDate: {
      const kelpa::DateParts named = when.kind == RelativeWhen::Kind::kToday ? day
                                     : when.kind == RelativeWhen::Kind::kYesterday
                                         ? AddDays(day, -1)
                                         : when.date;
      // The end is the next day's start less one second, not 86399 added to this one's, because a
      // clock change makes a local day shorter or longer.
      return bare_date == BareDate::kStartOfDay ? DayStart(zone, named)
                                                : DayStart(zone, AddDays(named, 1)) - 1;
    }
  }
  return system_now;
}

}  // namespace kelpalog
