/*
 * Implements zones of a fixed offset and of the plug-in's rule, and the date helpers that work on
 * any TimeZone. Local times are passed around as seconds counted as if they were UTC, and SpanAt
 * and FromLocal convert between them and instants. LocalDate goes from an instant to a date,
 * DayStart the other way.
 */
#include "cli/time/time_zone.h"

#include <chrono>
#include <cstdint>

#include "cli/time/zone_time.h"
#include "timeconv/calendar.h"

namespace kelpalog {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

class FixedZone final : public TimeZone {
 public:
  FixedZone(std::int32_t east, std::string name) : east_(east), name_(std::move(name)) {}
  // The offset never changes, so the span covers the whole range and a caller that keeps it need
  // not ask again.
  OffsetSpan SpanAt(UnixSeconds) const override { return {east_, INT64_MIN, INT64_MAX}; }
  UnixSeconds FromLocal(UnixSeconds local) const override { return local - east_; }
  std::string Name() const override { return name_; }

 private:
  std::int32_t east_;
  std::string name_;
};

// The offset changes on the hour if ever, so it holds for the hour.
class PluginRuleZone final : public TimeZone {
 public:
  explicit PluginRuleZone(const kelpa::ZoneSettings& settings) : settings_(settings) {}
  OffsetSpan SpanAt(UnixSeconds utc) const override {
    // Rounded down, also before 1970: -1 lies in the hour that begins at -3600.
    const UnixSeconds hour = FloorDiv(utc, 3600) * 3600;
    return {InZone(utc, settings_).east, hour, hour + 3600};
  }
  UnixSeconds FromLocal(UnixSeconds local) const override {
    // The core counts seconds in 32 bits, which wrap outside 1901 to 2038. No stamp the plug-in
    // reads lies out there, so the standard offset puts such a time on the right side of all.
    constexpr UnixSeconds kMargin = 2 * kSecondsPerDay;
    if (local < INT32_MIN + kMargin || local > INT32_MAX - kMargin) {
      // Added where FixedZone subtracts, because seconds_west counts the opposite way from an
      // offset east.
      return local + settings_.seconds_west;
    }
    const sys_days day{days{FloorDiv(local, kSecondsPerDay)}};
    const year_month_day date{day};
    kelpa::DateParts parts;
    parts.year = int(date.year());
    parts.month = static_cast<std::int8_t>(unsigned(date.month()));
    parts.day = static_cast<std::int8_t>(unsigned(date.day()));
    // The core converts the date alone. The time of day is added below as plain seconds, so 13:30
    // is this instant plus 48600.
    const UnixSeconds midnight =
        kelpa::LocalToCalendarSeconds(parts, kelpa::ClockParts{}, settings_);
    return midnight + (local - day.time_since_epoch().count() * kSecondsPerDay);
  }
  std::string Name() const override { return "the plug-in's zone"; }

 private:
  kelpa::ZoneSettings settings_;
};

}  // namespace

kelpa::DateParts LocalDate(const TimeZone& zone, UnixSeconds utc) {
  // The offset is looked up by the instant, which is never ambiguous. 23:30 UTC at three hours
  // east becomes 02:30 of the next day.
  const UnixSeconds local = utc + zone.SpanAt(utc).east;
  const year_month_day date{sys_days{days{FloorDiv(local, kSecondsPerDay)}}};
  kelpa::DateParts parts;
  parts.year = int(date.year());
  parts.month = static_cast<std::int8_t>(unsigned(date.month()));
  parts.day = static_cast<std::int8_t>(unsigned(date.day()));
  return parts;
}

UnixSeconds DayStart(const TimeZone& zone, const kelpa::DateParts& date) {
  const sys_days day{year_month_day{std::chrono::year{date.year},
                                    std::chrono::month{unsigned(date.month)},
                                    std::chrono::day{unsigned(date.day)}}};
  // If clocks jump from 00:00 to 01:00, FromLocal reads the skipped midnight with the old offset,
  // which gives the very instant of the jump.
  return zone.FromLocal(day.time_since_epoch().count() * kSecondsPerDay);
}

std::unique_ptr<const TimeZone> UtcZone() {
  return std::make_unique<FixedZone>(0, "UTC");
}

std::unique_ptr<const TimeZone> PluginZone(const kelpa::ZoneSettings& settings) {
  return std::make_unique<PluginRuleZone>(settings);
}

}  // namespace kelpalog
