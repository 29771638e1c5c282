// --local turns UTC back into the stamps' clock: InZone must undo the core's conversion of
// local times for every hour of a year, across both daylight-saving changes.

#include "cli/time/zone_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "timeconv/calendar.h"

namespace kelpalog {
namespace {

TEST(InZone, UndoesTheCoreConversionForEveryHourOfAYear) {
  const struct {
    const char* label;
    kelpa::ZoneSettings zone;
  } zones[] = {{"MSK-3", {-3 * 3600, false}}, {"EST5EDT", {5 * 3600, true}}, {"UTC0", {0, false}}};
  for (const auto& [label, zone] : zones) {
    SCOPED_TRACE(label);
    int summer_hours = 0;
    int repeated_hours = 0;
    for (int hour = 0; hour < 365 * 24; ++hour) {
      const kelpa::DateParts new_year{.year = 2026, .day = 1, .month = 1};
      const kelpa::ClockParts clock{7, 0, 0, 9};  // 00:07:09
      const UnixSeconds utc = LocalToCalendarSeconds(new_year, clock, zone) + hour * 3600;
      const ZonedTime local = InZone(utc, zone);
      ASSERT_EQ(local.local - local.east, utc) << hour;
      // No reading in the hour the clocks skip: 2:xx on 5 April 2026.
      if (zone.daylight) {
        EXPECT_FALSE(local.local / 3600 == 1775354400 / 3600) << hour;
      }
      const std::chrono::sys_seconds reading{std::chrono::seconds{local.local}};
      const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(reading);
      const std::chrono::year_month_day date{day};
      const auto of_day = (reading - day).count();
      const kelpa::DateParts parts{.year = int(date.year()),
                                   .day = static_cast<std::int8_t>(unsigned(date.day())),
                                   .month = static_cast<std::int8_t>(unsigned(date.month()))};
      const kelpa::ClockParts time{static_cast<std::uint8_t>(of_day / 60 % 60),
                                   static_cast<std::uint8_t>(of_day / 3600), 0,
                                   static_cast<std::uint8_t>(of_day % 60)};
      // The reading converts back to the instant, but for the second pass of the autumn hour
      // that repeats: the core reads that hour as daylight time, an hour earlier.
      const std::int64_t back = kelpa::LocalToCalendarSeconds(parts, time, zone);
      EXPECT_TRUE(back == utc || (zone.daylight && back == utc - 3600)) << hour;
      repeated_hours += back != utc;
      summer_hours += local.east != -zone.seconds_west;
    }
    // 2026: from 5 April 2:00 standard time to 25 October 2:00 daylight time, 203 days less
    // the hour skipped in spring.
    EXPECT_EQ(summer_hours, zone.daylight ? 203 * 24 - 1 : 0);
    EXPECT_EQ(repeated_hours, zone.daylight ? 1 : 0);
  }
}

TEST(PutUtcOffset, WritesSignHoursAndMinutes) {
  const struct {
    std::int32_t east;
    const char* text;
  } cases[] = {{0, "+00:00"}, {10800, "+03:00"}, {-18000, "-05:00"}, {19800, "+05:30"}};
  for (const auto& c : cases) {
    char text[16];
    EXPECT_EQ(std::string(text, PutUtcOffset(text, c.east)), c.text);
  }
}

}  // namespace
}  // namespace kelpalog
