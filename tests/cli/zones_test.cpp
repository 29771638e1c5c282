// Zones by name or POSIX TZ string, their offsets and choices, and the year rule of stamps.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "cli/time/iso_time.h"
#include "cli/time/zone_lookup.h"
#include "cli/time/zoned_stamps.h"

namespace kelpalog {
namespace {

UnixSeconds At(const char* iso) {
  const auto instant = ParseIsoInstant(iso);
  EXPECT_TRUE(instant) << iso;
  return instant.value_or(0);
}

std::shared_ptr<const TimeZone> Zone(const char* value) {
  ZoneLookup lookup = LookUpZone(value);
  EXPECT_TRUE(lookup.zone) << value << ": " << lookup.problem;
  return lookup.zone;
}

TEST(LookUpZone, TakesNamesAndPosixStringsWholeAndHintsAtTheSign) {
  struct Case {
    const char* value;
    bool named;
    bool hinted;
  };
  const Case cases[] = {
      {"Europe/Moscow", true, false},
      {"America/New_York", true, false},
      {"UTC", true, false},
      {":Australia/Sydney", true, false},
      {"EST5EDT", true, false},  // a zone of the database, not a bare POSIX string
      {"MSK-3", true, false},
      {"IST-5:30", true, false},
      {"<+0545>-5:45", true, false},
      {"EST5EDT,M3.2.0,M11.1.0", true, false},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", true, false},
      {"CET-1CEST,J60/2:00,300/3", true, false},
      {"UTC+3", true, true},
      {"MSK+3", true, true},
      {"Etc/GMT+3", true, true},
      {"UTC0", true, false},
      {"MSK-3garbage", false, false},  // a daylight name without its rules
      {"MSK-3MSD", false, false},
      {"MSK-25", false, false},
      {"MSK-3:60", false, false},
      {"MSK-003", false, false},
      {"MSK", false, false},
      {"MS-3", false, false},
      {"EST5EDT,M3.2.0", false, false},
      {"EST5EDT,M13.2.0,M11.1.0", false, false},
      {"EST5EDT,M3.2.0,M11.1.0x", false, false},
      {"Europe/Atlantis", false, false},
      {"europe/moscow", false, false},
      {"", false, false},
      {":", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const ZoneLookup lookup = LookUpZone(c.value);
    EXPECT_EQ(lookup.zone != nullptr, c.named) << lookup.problem;
    EXPECT_EQ(lookup.problem.empty(), c.named) << lookup.problem;
    EXPECT_EQ(!lookup.hint.empty(), c.hinted) << lookup.hint;
  }
  EXPECT_NE(LookUpZone("UTC+3").hint.find("-03:00"), std::string::npos);
  EXPECT_NE(LookUpZone("MSK-3garbage").problem.find("rules"), std::string::npos);
}

TEST(LookUpZone, GivesTheOffsetsOfTheZonesRealRules) {
  struct Case {
    const char* zone;
    const char* instant;
    std::int32_t east;
  };
  const Case cases[] = {
    {"America/New_York", "2026-03-20T12:00:00Z", -4 * 3600},
    {"America/New_York", "2026-01-20T12:00:00Z", -5 * 3600},
    {"EST5EDT,M3.2.0,M11.1.0", "2026-03-20T12:00:00Z", -4 * 3600},
    {"Australia/Sydney", "2026-07-01T00:00:00Z", 10 * 3600},
    {"Australia/Sydney", "2026-01-01T00:00:00Z", 11 * 3600},
    {"Europe/Berlin", "2026-03-29T00:59:59Z", 3600},
    {"Europe/Berlin", "2026-03-29T01:00:00Z", 7200},
    {"Europe/Moscow", "2026-07-01T00:00:00Z", 3 * 3600},
#if !defined(_WIN32)  // the Windows build's table holds each zone's rules of today only
    {"Europe/Moscow", "2012-01-01T00:00:00Z", 4 * 3600},
#endif
    {"Asia/Kolkata", "2026-07-01T00:00:00Z", 19800},
    {"IST-5:30", "2026-07-01T00:00:00Z", 19800},
    {"Australia/Adelaide", "2026-01-01T00:00:00Z", 37800},
    {"UTC+3", "2026-01-01T00:00:00Z", -3 * 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " at " + c.instant);
    const UnixSeconds utc = At(c.instant);
    const OffsetSpan span = Zone(c.zone)->SpanAt(utc);
    EXPECT_EQ(span.east, c.east);
    EXPECT_LE(span.begin, utc);
    EXPECT_GT(span.end, utc);
  }
}

// A skipped time is read with the offset before the change, a repeated one as its first
// occurrence.
TEST(LookUpZone, ReadsSkippedAndRepeatedTimesWithTheOffsetBeforeTheChange) {
  struct Case {
    const char* zone;
    const char* local;  // as if UTC
    const char* instant;
  };
  const Case cases[] = {
      {"America/New_York", "2026-03-08T02:30:00Z", "2026-03-08T07:30:00Z"},
      {"America/New_York", "2026-11-01T01:30:00Z", "2026-11-01T05:30:00Z"},
      {"America/New_York", "2026-11-01T02:30:00Z", "2026-11-01T07:30:00Z"},
      {"Australia/Sydney", "2026-04-05T02:30:00Z", "2026-04-04T15:30:00Z"},
      {"Australia/Sydney", "2026-10-04T02:30:00Z", "2026-10-03T16:30:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.local);
    EXPECT_EQ(Zone(c.zone)->FromLocal(At(c.local)), At(c.instant));
  }
}

// A day's leeway past the anchor, as for a log whose zone is not named.
constexpr UnixSeconds kDayLeeway = 86400;

TEST(ZonedStamps, TakesTheLatestYearAtOrBeforeTheAnchor) {
  struct Case {
    const char* zone;
    const char* anchor;
    int day, month, hours, minutes;
    const char* instant;  // null: no time
  };
  const Case cases[] = {
      // Read in December: the December before it belongs to last year only when it is later.
      {"Europe/Moscow", "2026-12-14T09:00:00Z", 28, 12, 8, 0, "2025-12-28T05:00:00Z"},
      {"Europe/Moscow", "2026-12-14T09:00:00Z", 1, 1, 8, 41, "2026-01-01T05:41:00Z"},
      {"Europe/Moscow", "2026-12-14T09:00:00Z", 14, 12, 11, 0, "2026-12-14T08:00:00Z"},
      // Up to the leeway after the anchor is a clock running ahead, not a year before.
      {"Europe/Moscow", "2026-12-14T09:00:00Z", 15, 12, 11, 59, "2026-12-15T08:59:00Z"},
      {"Europe/Moscow", "2026-12-14T09:00:00Z", 15, 12, 12, 1, "2025-12-15T09:01:00Z"},
      // The anchor's local year decides: 31 December in UTC is 1 January in Moscow.
      {"Europe/Moscow", "2026-12-31T22:00:00Z", 1, 1, 0, 30, "2026-12-31T21:30:00Z"},
      {"Europe/Moscow", "2026-12-31T20:00:00Z", 1, 1, 0, 30, "2026-12-31T21:30:00Z"},
      // Months later in a southern zone with daylight saving: January is summer time there.
      {"Australia/Sydney", "2026-06-01T00:00:00Z", 31, 12, 23, 0, "2025-12-31T12:00:00Z"},
      {"Australia/Sydney", "2026-06-01T00:00:00Z", 1, 1, 1, 0, "2025-12-31T14:00:00Z"},
      {"America/New_York", "2026-05-01T00:00:00Z", 31, 12, 23, 0, "2026-01-01T04:00:00Z"},
      // 29 February in a common year counts on to 1 March, as the plug-in counts it.
      {"UTC", "2026-06-01T00:00:00Z", 29, 2, 12, 0, "2026-03-01T12:00:00Z"},
      {"UTC", "2026-06-01T00:00:00Z", 0, 1, 12, 0, nullptr},
      {"UTC", "2026-06-01T00:00:00Z", 1, 13, 12, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " anchor " + c.anchor + " stamp " + std::to_string(c.day) +
                 "/" + std::to_string(c.month) + " " + std::to_string(c.hours));
    const auto zone = Zone(c.zone);
    ZonedStamps stamps(*zone, At(c.anchor), kDayLeeway);
    const std::int32_t expected = c.instant ? static_cast<std::int32_t>(At(c.instant)) : 0;
    EXPECT_EQ(stamps.Convert(c.day, c.month, c.hours, c.minutes, 0), expected);
  }
}

// A followed log is anchored on now as it goes on: a stamp that was two days ahead of the first
// anchor is this year's once the anchor has moved on.
TEST(ZonedStamps, FollowsAMovingAnchor) {
  const auto zone = Zone("Europe/Moscow");
  ZonedStamps stamps(*zone, At("2026-12-14T09:00:00Z"), kDayLeeway);
  EXPECT_EQ(stamps.Convert(16, 12, 12, 0, 0), At("2025-12-16T09:00:00Z"));
  stamps.Reanchor(At("2026-12-16T09:30:00Z"));
  EXPECT_EQ(stamps.Convert(16, 12, 12, 0, 0), At("2026-12-16T09:00:00Z"));
}

// The memos share one instant among an hour's stamps and one offset among a day's; around every
// change of the clock they must give what the zone's rules give stamp by stamp.
TEST(ZonedStamps, AgreesWithTheRulesAroundEveryChangeOfTheClock) {
  for (const char* name : {"America/New_York", "Australia/Sydney", "Australia/Lord_Howe",
                           "Europe/London", "EST5EDT,M3.2.0,M11.1.0"}) {
    SCOPED_TRACE(name);
    const auto zone = Zone(name);
    ZonedStamps stamps(*zone, At("2026-12-31T12:00:00Z"), kDayLeeway);
    const UnixSeconds year_start = At("2026-01-01T00:00:00Z");
    for (int day = 1; day < 364; ++day) {  // the year's ends are within the leeway of the anchor
      for (int half_hour = 0; half_hour < 48; ++half_hour) {
        const UnixSeconds local = year_start + day * 86400 + half_hour * 1800 + 17;
        const std::chrono::sys_seconds as_utc{std::chrono::seconds{local}};
        const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(as_utc)};
        // As the walk hands it over: the stamp line's text.
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%02u/%02u %02d:%02d:17 x", unsigned(date.day()),
                      unsigned(date.month()), half_hour / 2, half_hour % 2 * 30);
        const std::int32_t got = stamps.Converter()(reinterpret_cast<const unsigned char*>(stamp));
        ASSERT_EQ(got, zone->FromLocal(local)) << "day " << day << ", half hour " << half_hour;
      }
    }
  }
}

}  // namespace
}  // namespace kelpalog
